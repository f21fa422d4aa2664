/*
 * Tests the TBuffer write ring against LoggingRecorder, an in-memory RecorderOps whose every call
 * is logged under a mutex, so the order of cue sheet, subcode, audio and sync calls can be checked
 * afterwards. Each test starts a ring with a recorder, a start address, a track table from Tracks,
 * a slot size in blocks and a ring size in bytes. It then puts packets and ends with Finish,
 * Cancel or Abort. The tests check when writing begins, that a failure stops later puts and
 * Finish, and how progress moves through its phases.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "writer/write_ring.h"

namespace vx {
namespace {

// A recorder in memory that logs every call, in the order the calls happen.
class LoggingRecorder : public RecorderOps {
public:
    // Returns cueOk, so a test can make the recorder refuse the cue sheet.
    bool SendCueSheet() override {
        log("cue");
        return cueOk;
    }
    // Reports -150 as the next address, which matches the start address each test passes to Start.
    bool ReadTrackInfo(int32_t& next, uint32_t& free) override {
        next = -150;
        free = 100000;
        return true;
    }
    // Logs the address, the block count and the first byte. Packet fills every byte with its mark,
    // so "audio -150+10 #1" names the first packet.
    bool WriteAudio(int32_t lba, int blocks, const void* data) override {
        const auto* b = static_cast<const uint8_t*>(data);
        log("audio " + std::to_string(lba) + "+" + std::to_string(blocks) + " #" +
            std::to_string(b[0]));
        std::lock_guard lock(mutex);
        // The nth audio write fails when n equals failAudioWrite. The default of -1 never matches,
        // so no write fails.
        return ++audioWrites != failAudioWrite;
    }
    bool WriteSubcode(int32_t lba, int blocks, const void*) override {
        log("sub " + std::to_string(lba) + "+" + std::to_string(blocks));
        return true;
    }
    bool SynchronizeCache() override {
        log("sync");
        return syncOk;
    }
    uint32_t GetBufferSize() override { return bufferKb; }

    void log(const std::string& s) {
        std::lock_guard lock(mutex);
        events.push_back(s);
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    // Gives the position of the first event equal to s, or -1. Tests compare two such positions to
    // check the order of calls.
    int IndexOf(const std::string& s) {
        auto e = Events();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i] == s)
                return static_cast<int>(i);
        return -1;
    }

    bool cueOk = true;
    bool syncOk = true;
    int failAudioWrite = -1; // the nth audio write (1-based) fails
    uint32_t bufferKb = 0;
    std::mutex mutex;
    std::vector<std::string> events;
    // Counts the audio writes so far. It is guarded by mutex like events.
    int audioWrites = 0;
};

// Track numbers start at 1, the first track at 150, and each next track at the previous one's end.
// start[count + 1] and total hold the end: {20, 30} gives starts 150 and 170 and an end of 200.
TrackTable Tracks(std::initializer_list<int> lengths) {
    TrackTable t;
    int32_t at = 150;
    for (int len : lengths) {
        ++t.count;
        t.start[t.count] = at;
        t.length[t.count] = len;
        at += len;
    }
    t.start[t.count + 1] = at;
    t.total = at;
    return t;
}

// Builds a packet of the given number of audio blocks, with every byte set to mark.
std::vector<uint8_t> Packet(int blocks, uint8_t mark) {
    return std::vector<uint8_t>(static_cast<size_t>(blocks) * kAudioBlockBytes, mark);
}

// A ring of 100 bytes is smaller than one 10-block slot, yet it still gets one slot.
TEST(WriteRing, ASizeBelowOneSlotGivesOneSlot) {
    LoggingRecorder r;
    TBuffer ring;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({10}), 10, 100));
    EXPECT_EQ(ring.SlotCount(), 1);
    TBuffer big;
    ASSERT_TRUE(big.Start(r, -150, Tracks({10}), kBlocksPerSlot, kWriteRingBytes));
    EXPECT_EQ(big.SlotCount(), 713);
}

// With three slots, puts 1 to 3 fill the ring and put 4 has to wait, so the cue sheet is logged
// only after "put 4". The audio addresses then rise by 10 from -150.
TEST(WriteRing, WritingBeginsWhenThePacketAfterAFullRingIsPut) {
    LoggingRecorder r;
    TBuffer ring;
    const size_t slotBytes = 10 * kAudioBlockBytes;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({40}), 10, 3 * slotBytes));
    ASSERT_EQ(ring.SlotCount(), 3);
    for (uint8_t k = 1; k <= 5; ++k) {
        r.log("put " + std::to_string(k));
        ASSERT_TRUE(ring.PutAudio(Packet(10, k).data(), 10));
    }
    ASSERT_TRUE(ring.Finish());
    // Nothing reached the recorder before the fourth packet waited for a slot.
    EXPECT_GT(r.IndexOf("cue"), r.IndexOf("put 4"));
    EXPECT_EQ(r.Events().back(), "sync");
    const std::vector<std::string> writes = {"audio -150+10 #1", "audio -140+10 #2",
                                             "audio -130+10 #3", "audio -120+10 #4",
                                             "audio -110+10 #5"};
    std::vector<std::string> got;
    for (const auto& e : r.Events())
        if (e.rfind("audio", 0) == 0)
            got.push_back(e);
    EXPECT_EQ(got, writes);
}

// The job fits in the ring, so nothing reaches the recorder before Finish. The subcode put after
// SetLeadInStart(-11000) is written first, the 4-block packet following at -10990.
TEST(WriteRing, AShortJobWritesOnlyFromFinishAndTheLeadInComesFirst) {
    LoggingRecorder r;
    TBuffer ring;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({20}), 10, kWriteRingBytes));
    ring.SetLeadInStart(-11000);
    std::vector<uint8_t> sub(10 * kRingSubcodeBlockBytes, 0x3f);
    ASSERT_TRUE(ring.PutSubcode(sub.data(), 10));
    ASSERT_TRUE(ring.PutSubcode(sub.data(), 4));
    ASSERT_TRUE(ring.PutAudio(Packet(10, 7).data(), 10));
    r.log("finish");
    ASSERT_TRUE(ring.Finish());
    EXPECT_EQ(r.Events(), (std::vector<std::string>{"finish", "cue", "sub -11000+10",
                                                    "sub -10990+4", "audio -150+10 #7", "sync"}));
    EXPECT_TRUE(ring.GetProgress().leadIn);
    EXPECT_TRUE(ring.GetProgress().finished);
}

// A ring of two 10-block slots with the second audio write failing: a put then fails, later puts
// and Finish return false, no third write happens and no sync is sent.
TEST(WriteRing, AFailedWriteLeavesTheRestAndFailsThePutsAndFinish) {
    LoggingRecorder r;
    r.failAudioWrite = 2;
    TBuffer ring;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({100}), 10, 2 * 10 * kAudioBlockBytes));
    bool failed = false;
    for (uint8_t k = 1; k <= 10 && !failed; ++k)
        failed = !ring.PutAudio(Packet(10, k).data(), 10);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(ring.PutAudio(Packet(10, 99).data(), 10));
    EXPECT_FALSE(ring.Finish());
    int audio = 0;
    for (const auto& e : r.Events())
        audio += e.rfind("audio", 0) == 0;
    EXPECT_EQ(audio, 2); // the failed one was the last
    EXPECT_EQ(r.IndexOf("sync"), -1);
}

// In the first block, the one 10-block packet is the whole 10-block track, so Cancel comes too
// late and Finish still syncs. In the second, half of the 20-block track is put, and Cancel before
// any write leaves the recorder untouched.
TEST(WriteRing, CancelAfterTheLastPutHasNoEffectAndBeforeTheFirstWriteTouchesNothing) {
    {
        LoggingRecorder r;
        TBuffer ring;
        ASSERT_TRUE(ring.Start(r, -150, Tracks({10}), 10, kWriteRingBytes));
        ASSERT_TRUE(ring.PutAudio(Packet(10, 1).data(), 10));
        ring.Cancel();
        EXPECT_TRUE(ring.Finish());
        EXPECT_EQ(r.Events().back(), "sync");
    }
    {
        LoggingRecorder r;
        TBuffer ring;
        ASSERT_TRUE(ring.Start(r, -150, Tracks({20}), 10, kWriteRingBytes));
        ASSERT_TRUE(ring.PutAudio(Packet(10, 1).data(), 10));
        ring.Cancel();
        EXPECT_FALSE(ring.PutAudio(Packet(10, 2).data(), 10));
        EXPECT_FALSE(ring.Finish());
        EXPECT_TRUE(r.Events().empty()); // no cue sheet, no write, no sync
    }
}

// With a one-slot ring the second put waits for the first write, so Abort comes after a write and
// still ends with a sync. A refused cue sheet makes Finish fail and sets CueSheetFailed, and no
// audio is written.
TEST(WriteRing, AbortAfterWritesSynchronisesAndARefusedCueSheetIsTold) {
    LoggingRecorder r;
    TBuffer ring;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({50}), 10, 10 * kAudioBlockBytes));
    ASSERT_TRUE(ring.PutAudio(Packet(10, 1).data(), 10));
    ASSERT_TRUE(ring.PutAudio(Packet(10, 2).data(), 10)); // waits until the first is written
    ring.Abort();
    EXPECT_EQ(r.Events().back(), "sync");
    EXPECT_FALSE(ring.PutAudio(Packet(10, 3).data(), 10));

    LoggingRecorder refusing;
    refusing.cueOk = false;
    TBuffer second;
    ASSERT_TRUE(second.Start(refusing, -150, Tracks({10}), 10, kWriteRingBytes));
    ASSERT_TRUE(second.PutAudio(Packet(10, 1).data(), 10));
    EXPECT_FALSE(second.Finish());
    EXPECT_TRUE(second.CueSheetFailed());
    EXPECT_EQ(refusing.IndexOf("audio -150+10 #1"), -1);
}

// A refused sync fails Finish and leaves progress unfinished.
TEST(WriteRing, AFailedCacheSynchronisationFailsTheSession) {
    LoggingRecorder r;
    r.syncOk = false;
    TBuffer ring;
    ASSERT_TRUE(ring.Start(r, -150, Tracks({10}), 10, kWriteRingBytes));
    ASSERT_TRUE(ring.PutAudio(Packet(10, 1).data(), 10));
    EXPECT_FALSE(ring.Finish());
    EXPECT_FALSE(ring.GetProgress().finished);
}

// 20 packets of 10 blocks make 200 blocks: the 150-block pregap plus tracks of 20 and 30. After
// Finish, five progress reads are expected to give phases 1, 2, 170, 170, 170, with both fractions
// at most 1 and the total ending at 1.0.
TEST(WriteRing, ProgressWalksThePhasesAndNeverPassesTheEnd) {
    LoggingRecorder r;
    r.bufferKb = 0;
    TBuffer ring;
    const TrackTable t = Tracks({20, 30});
    ASSERT_TRUE(ring.Start(r, -150, t, 10, kWriteRingBytes));
    EXPECT_EQ(ring.GetProgress().phase, 0);
    for (int i = 0; i < 20; ++i) // pregap and both tracks
        ASSERT_TRUE(ring.PutAudio(Packet(10, 1).data(), 10));
    ASSERT_TRUE(ring.Finish());
    std::vector<int> phases;
    WriteProgress p;
    for (int i = 0; i < 5; ++i) {
        p = ring.GetProgress();
        phases.push_back(p.phase);
        EXPECT_LE(p.trackFraction, 1.0);
        EXPECT_LE(p.totalFraction, 1.0);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 170, 170, 170}));
    EXPECT_EQ(p.totalFraction, 1.0);
    EXPECT_EQ(p.blocksWritten, 200);
}

} // namespace
} // namespace vx
