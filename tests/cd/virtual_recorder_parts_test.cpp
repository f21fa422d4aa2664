// The virtual recorder's parsers: its name, the cue sheets it is sent, the CD-Text in
// lead-in sub-channel data, and the cue files of its closed discs.

#include <gtest/gtest.h>

#include "cd/cd_text_subcode.h"
#include "cd/virtual_cue_sheet.h"
#include "cd/virtual_disc_image.h"
#include "cd/virtual_recorder_options.h"

namespace {

using namespace vx;

// Reads every option from one name, then reuses the same options object: the later asserts show
// each parse starts again from defaults instead of keeping earlier values. The path is everything
// between "virtual:" and the first '?', spaces included.
TEST(VirtualRecorderName, OptionsAndTheirBounds) {
    VirtualRecorderOptions o;
    std::string error;
    ASSERT_TRUE(ParseVirtualRecorderName(
        "virtual:/tmp/a b?media=cdrw&minutes=80&reject-cue=1&write-error=300&not-ready=4"
        "&no-disc=0&speed=24",
        o, &error))
        << error;
    EXPECT_EQ(o.path, "/tmp/a b");
    EXPECT_TRUE(o.rewritable);
    // minutes=80 both picks the 80-minute capacity and sets longDisc.
    EXPECT_EQ(o.capacity, kVirtualCapacity80);
    EXPECT_TRUE(o.longDisc);
    EXPECT_TRUE(o.rejectCue);
    EXPECT_EQ(o.writeError, 300);
    EXPECT_EQ(o.notReady, 4u);
    EXPECT_FALSE(o.noDisc);
    EXPECT_EQ(o.speed, 24u);

    // The defaults after that reset are CD-R, 74 minutes and no write error.
    ASSERT_TRUE(ParseVirtualRecorderName("virtual:disc", o, &error));
    EXPECT_FALSE(o.rewritable);
    EXPECT_EQ(o.capacity, kVirtualCapacity74);
    EXPECT_FALSE(o.writeError.has_value());
    // blocks gives the capacity directly in blocks instead of through minutes.
    ASSERT_TRUE(ParseVirtualRecorderName("virtual:disc?blocks=600", o, &error));
    EXPECT_EQ(o.capacity, 600);

    struct Bad {
        const char* name;
        const char* says;
    };
    // Each name must fail with an error holding the given words. Bounds seen here: minutes=63 is
    // out, blocks of 0 or 359851 are out, speed 0 and 53 are out, not-ready=1001 is out and
    // reject-cue=2 is refused. A bare option with no '=', a repeated key, an unknown key, a
    // control character or a quote also fails.
    const Bad bad[] = {
        {"sim:/x", "not a virtual recorder"},
        {"virtual:", "no image path"},
        {"virtual:?media=cdr", "no image path"},
        {"virtual:/tmp/", "names a folder"},
        {"virtual:/x?media=dvd", "'media'"},
        {"virtual:/x?minutes=63", "'minutes'"},
        {"virtual:/x?blocks=0", "'blocks'"},
        {"virtual:/x?blocks=359851", "'blocks'"},
        {"virtual:/x?minutes=74&blocks=10", "not both"},
        {"virtual:/x?write-error=-1", "'write-error'"},
        {"virtual:/x?not-ready=1001", "'not-ready'"},
        {"virtual:/x?speed=0", "'speed'"},
        {"virtual:/x?speed=53", "'speed'"},
        {"virtual:/x?reject-cue=2", "'reject-cue'"},
        {"virtual:/x?no-disc", "'no-disc'"},
        {"virtual:/x?media=cdr&media=cdrw", "twice"},
        {"virtual:/x?colour=red", "unknown virtual recorder option 'colour'"},
        {"virtual:/x\n?media=cdr", "control character"},
        {"virtual:/x\"y", "quote"},
    };
    for (const Bad& b : bad) {
        // Cleared so that an earlier case's message cannot satisfy the find below.
        error.clear();
        EXPECT_FALSE(ParseVirtualRecorderName(b.name, o, &error)) << b.name;
        EXPECT_NE(error.find(b.says), std::string::npos) << b.name << ": " << error;
    }
    // A 5000-character path is refused; only the failure is checked, not the message.
    EXPECT_FALSE(ParseVirtualRecorderName("virtual:/" + std::string(5000, 'a'), o, &error));
}

// Entries as the recording job sends them: lead-in, track 1 index 0 and 1, track 2, lead-out.
std::vector<uint8_t> twoTrackSheet(uint8_t leadInForm = 0x01) {
    // Each row is one 8-byte MMC cue sheet entry: control/ADR, track, index, data form, SCMS, then
    // absolute minutes, seconds and frames. Track 1 index 1 sits at 00:02:00, track 2 at 00:06:00
    // and the lead-out (track AAh) at 00:09:00. Only the lead-in's data form varies, and 0x41 asks
    // for lead-in sub-channel data.
    return {0x01, 0x00, 0x00, leadInForm, 0, 0, 0, 0, //
            0x01, 0x01, 0x00, 0x00,       0, 0, 0, 0, //
            0x01, 0x01, 0x01, 0x00,       0, 0, 2, 0, //
            0x01, 0x02, 0x01, 0x00,       0, 0, 6, 0, //
            0x01, 0xAA, 0x01, 0x01,       0, 0, 9, 0};
}

// Positions become LBAs by taking 150 off the MSF block count. 00:06:00 is 450 blocks, so track 2
// starts at 300, and the lead-out at 00:09:00 is 525. Track 1's index 0 at 00:00:00 gives -150,
// and track 2, having no index 0 entry, has none.
TEST(VirtualCueSheet, ReadsTheDiscOfAGoodSheet) {
    DiscLayout layout;
    const auto sheet = twoTrackSheet(0x41);
    const CueSheetVerdict v = ParseCueSheet(sheet.data(), sheet.size(), 1000, layout);
    ASSERT_TRUE(v.ok) << v.reason;
    ASSERT_EQ(layout.tracks.size(), 2u);
    EXPECT_EQ(layout.tracks[0].index0, -150);
    EXPECT_EQ(layout.tracks[0].start, 0);
    EXPECT_EQ(layout.tracks[1].number, 2);
    EXPECT_EQ(layout.tracks[1].start, 6 * 75 - 150);
    EXPECT_FALSE(layout.tracks[1].index0.has_value());
    EXPECT_EQ(layout.leadOut, 9 * 75 - 150);
    EXPECT_TRUE(layout.leadInSubcode);
}

// Each case patches one byte of a fresh good sheet at entry*8+byte and checks the sense data. Most
// faults give 05/26/00. Only a lead-out past the 1000-block capacity gives 05/21/00: minutes of 9
// put it at 9*4500+9*75-150 = 41025.
TEST(VirtualCueSheet, RefusesBadSheetsWithSense) {
    struct Bad {
        const char* what;
        size_t entry;
        size_t byte;
        uint8_t value;
        SenseCode sense;
    };
    const SenseCode field{0x05, 0x26, 0x00};
    // In entry 3, a seconds byte of 1 puts track 2 at 00:01:00, before track 1's 00:02:00. Seconds
    // of 60 and frames of 75 are out of range, and an index byte of 2 leaves track 2 without an
    // index 1.
    const Bad bad[] = {
        {"lead-in with a track number", 0, 1, 0x01, field},
        {"lead-in data form 00h", 0, 3, 0x00, field},
        {"ADR 2 entry", 1, 0, 0x02, field},
        {"data track", 2, 0, 0x41, field},
        {"track 1 starts at 00:01:00", 2, 6, 1, field},
        {"tracks out of order", 3, 1, 0x03, field},
        {"positions decrease", 3, 6, 1, field},
        {"seconds of 60", 3, 6, 60, field},
        {"frames of 75", 3, 7, 75, field},
        {"audio with sub-channel data", 3, 3, 0x40, field},
        {"lead-out before the last track", 4, 6, 5, field},
        {"lead-out past the capacity", 4, 5, 9, {0x05, 0x21, 0x00}},
        {"lead-out is not last", 4, 1, 0x03, field},
        {"index 2 without index 1", 3, 2, 0x02, field},
    };
    for (const Bad& b : bad) {
        auto sheet = twoTrackSheet();
        sheet[b.entry * 8 + b.byte] = b.value;
        DiscLayout layout;
        const CueSheetVerdict v = ParseCueSheet(sheet.data(), sheet.size(), 1000, layout);
        EXPECT_FALSE(v.ok) << b.what;
        EXPECT_EQ(v.sense, b.sense) << b.what << ": " << v.reason;
    }
    // Lengths are checked too. 20 bytes is not a whole number of entries and 16 is only two
    // entries, and both give 05/1A/00. 32 bytes drops the lead-out entry and is refused.
    auto sheet = twoTrackSheet();
    DiscLayout layout;
    EXPECT_EQ(ParseCueSheet(sheet.data(), 20, 1000, layout).sense, (SenseCode{0x05, 0x1A, 0x00}));
    EXPECT_EQ(ParseCueSheet(sheet.data(), 16, 1000, layout).sense, (SenseCode{0x05, 0x1A, 0x00}));
    EXPECT_FALSE(ParseCueSheet(sheet.data(), 32, 1000, layout).ok) << "no lead-out";
}

// The pack stream as a writer puts it into the lead-in: 6 bits a byte, MSB first.
std::vector<uint8_t> toSubcode(const std::vector<CdTextPack>& packs) {
    // Each 18-byte pack is taken three bytes at a time, and each 24-bit group is cut into four
    // 6-bit symbols, high bits first, so a pack becomes 24 bytes; 0x80 0x00 0x00 gives 0x20, 0, 0,
    // 0.
    std::vector<uint8_t> out;
    for (const CdTextPack& p : packs) {
        for (size_t i = 0; i < 18; i += 3) {
            const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
            for (int shift = 18; shift >= 0; shift -= 6)
                out.push_back(uint8_t((v >> shift) & 0x3F));
        }
    }
    return out;
}

// Byte 3 is left zero; text fills at most offsets 4 to 15, and anything shorter leaves zeros
// there.
CdTextPack pack(uint8_t type, uint8_t track, uint8_t seq, const char* text) {
    CdTextPack p{};
    p[0] = type;
    p[1] = track;
    p[2] = seq;
    for (size_t i = 0; i < 12 && text[i]; ++i)
        p[4 + i] = uint8_t(text[i]);
    // The CRC covers the first 16 bytes and is stored high byte first.
    const uint16_t crc = CdTextPackCrc(p.data());
    p[16] = uint8_t(crc >> 8);
    p[17] = uint8_t(crc);
    return p;
}

// The result must be the four packs once, in the set's order starting at Album, although the
// stream begins at the Band pack and holds the set almost twice.
TEST(CdTextSubcode, RecoversOneCopyOfTheRepeatedPackSet) {
    const std::vector<CdTextPack> set = {pack(0x80, 0, 0, "Album"), pack(0x80, 1, 1, "One"),
                                         pack(0x81, 0, 2, "Band"), pack(0x8F, 0, 3, "")};
    // The stream starts in the middle of the set and repeats it, as a lead-in does.
    std::vector<CdTextPack> stream;
    for (int i = 0; i < 7; ++i)
        stream.push_back(set[size_t(i + 2) % set.size()]);
    const std::vector<uint8_t> subcode = toSubcode(stream);
    // Seven packs at 24 symbols each make 168 bytes.
    EXPECT_EQ(subcode.size(), 7u * 24);
    EXPECT_EQ(RecoverCdTextPacks(subcode.data(), subcode.size()), set);
}

// A flipped text byte breaks the CRC, and a pack of type 0x20 is dropped even though its CRC is
// right, so only the 0x81 pack comes back.
TEST(CdTextSubcode, SkipsDamagedAndForeignPacks) {
    CdTextPack broken = pack(0x80, 0, 0, "Album");
    broken[5] ^= 0x01; // CRC no longer matches
    const CdTextPack notText = pack(0x20, 0, 1, "x");
    const CdTextPack good = pack(0x81, 0, 1, "Band");
    const std::vector<uint8_t> subcode = toSubcode({broken, notText, good});
    EXPECT_EQ(RecoverCdTextPacks(subcode.data(), subcode.size()), std::vector<CdTextPack>{good});
    // CRC-16/XMODEM of the 16 bytes, inverted (worked out apart from this code).
    EXPECT_EQ(CdTextPackCrc(pack(0x80, 0, 0, "Album").data()), 0xA68B);
    // No data, or 23 bytes, one short of a whole pack's 24 symbols, yields no packs.
    EXPECT_TRUE(RecoverCdTextPacks(nullptr, 0).empty());
    EXPECT_TRUE(RecoverCdTextPacks(subcode.data(), 23).empty());
}

// The layout initialisers are number, control, index 0 and start, counted in blocks from the
// file's start. Cue times carry no 150-block offset: track 2's index 0 at 400 is 5*75+25, written
// 00:05:25, and its start at 450 is 00:06:00. Control 2 is written as FLAGS DCP, 1 as FLAGS PRE
// and 0 as nothing. Track 1's index 0 at -150 lies before the file and is left out, and only the
// base names of the paths appear.
TEST(VirtualDiscImage, CueRoundTripPutsTracksWhereTheSheetDid) {
    DiscLayout layout;
    layout.tracks = {{1, 0, -150, 0}, {2, 2, 400, 450}, {3, 1, std::nullopt, 900}};
    layout.leadOut = 1200;
    const std::string cue = BuildImageCue(layout, "/x/disc.bin", "/x/disc.cdt");
    EXPECT_EQ(cue, "CDTEXTFILE \"disc.cdt\"\n"
                   "FILE \"disc.bin\" BINARY\n"
                   "  TRACK 01 AUDIO\n"
                   "    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n"
                   "    FLAGS DCP\n"
                   "    INDEX 00 00:05:25\n"
                   "    INDEX 01 00:06:00\n"
                   "  TRACK 03 AUDIO\n"
                   "    FLAGS PRE\n"
                   "    INDEX 01 00:12:00\n");
    DiscLayout back;
    std::string error;
    // Parsing back against a 1200-block file recovers the starts, index 0 and control, and the
    // lead-out equals that block count.
    ASSERT_TRUE(ParseImageCue(cue, 1200, back, &error)) << error;
    ASSERT_EQ(back.tracks.size(), 3u);
    EXPECT_EQ(back.tracks[1].start, 450);
    EXPECT_EQ(back.tracks[1].index0, 400);
    EXPECT_EQ(back.tracks[1].control, 2);
    EXPECT_EQ(back.tracks[2].control, 1);
    EXPECT_EQ(back.leadOut, 1200);

    // A longer first pregap reaches into the file.
    layout.tracks = {{1, 0, -150, 150}};
    EXPECT_NE(BuildImageCue(layout, "d.bin", "").find("INDEX 00 00:00:00\n    INDEX 01 00:02:00"),
              std::string::npos);
}

// Each text must fail with a message. The failures are: empty text, a first track other than 01, a
// data mode, no FILE line, 80 frames, a start going backwards, a track with no index 1, index 0
// after index 1, a second FILE, the 4CH flag, POSTGAP, and an index at 00:20:00, which is 1500
// blocks into a 1000-block file.
TEST(VirtualDiscImage, RefusesCueFilesItDidNotWrite) {
    const char* bad[] = {
        "",
        "FILE \"a.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n",
        "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:80\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n"
        "    INDEX 01 00:01:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 00 00:01:00\n",
        "FILE \"a.bin\" BINARY\nFILE \"b.bin\" BINARY\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    FLAGS 4CH\n    INDEX 01 00:00:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    POSTGAP 00:02:00\n",
        "FILE \"a.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:20:00\n", // past the bin
    };
    for (const char* text : bad) {
        DiscLayout layout;
        std::string error;
        EXPECT_FALSE(ParseImageCue(text, 1000, layout, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    DiscLayout layout;
    std::string error;
    // Text one byte longer than kMaxImageCueBytes fails even when it is only spaces.
    EXPECT_FALSE(ParseImageCue(std::string(kMaxImageCueBytes + 1, ' '), 1000, layout, &error));
}

} // namespace
