// The virtual recorder end to end through CMMCDevice: a blank disc, a session-at-once
// recording with CD-Text, the image it leaves read back by libcdio, cd-info and
// vexcord-cli, erasing, closed discs, test writes and every fault option.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <cdio/cdio.h>

#include "cd/cd_text_subcode.h"
#include "cd/device_table.h"
#include "cd/mmc_device.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

// The lead-in start that a blank 74-minute disc reports, 97:26:66, turned into an LBA the way
// burn() does it. Since the lead-in lies before LBA 0, the 450000 blocks of 100 minutes come off
// along with the usual 150: 436500+1950+66-150-450000 = -11634.
constexpr int kLeadIn74 = 97 * 4500 + 26 * 75 + 66 - 150 - 450000; // -11634

// Each call makes a new temporary folder, so a disc's .bin, .cue and .cdt start absent and never
// meet another test's files.
std::string freshDisc(const char* name = "disc") {
    return (test::MakeTempFolder(QStringLiteral("vr")) + name).toStdString();
}

// OpenRecorder picks the driver from the name. If the result is not a CMMCDevice the cast gives
// null, which the tests then assert against.
std::unique_ptr<CMMCDevice> open(const std::string& name) {
    std::string error;
    std::unique_ptr<CDevice> device = OpenRecorder(name, {}, &error);
    EXPECT_NE(device, nullptr) << error;
    return std::unique_ptr<CMMCDevice>(dynamic_cast<CMMCDevice*>(device.release()));
}

// A sample pattern that changes from one sample to the next, so a block written to the wrong place
// shows up as a byte mismatch; values stay within -30000 to 29999.
int16_t sampleAt(size_t i) {
    return int16_t((i * 7919 + 13) % 60000 - 30000);
}

// Audio from LBA 0 on, as the host sends it.
std::vector<uint8_t> audio(size_t blocks) {
    std::vector<uint8_t> bytes(blocks * 2352);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        const uint16_t s = uint16_t(sampleAt(i));
        bytes[2 * i] = uint8_t(s);
        bytes[2 * i + 1] = uint8_t(s >> 8);
    }
    return bytes;
}

// Byte 3 carries the character position, and bytes 16 and 17 carry the CRC, high byte first.
CdTextPack textPack(uint8_t type, uint8_t track, uint8_t seq, uint8_t position,
                    const std::string& text) {
    CdTextPack p{};
    p[0] = type;
    p[1] = track;
    p[2] = seq;
    p[3] = position;
    for (size_t i = 0; i < 12 && i < text.size(); ++i)
        p[4 + i] = uint8_t(text[i]);
    const uint16_t crc = CdTextPackCrc(p.data());
    p[16] = uint8_t(crc >> 8);
    p[17] = uint8_t(crc);
    return p;
}

// Album "Virtual Album" by "Vexcord", tracks "First"/"Second" by "One"/"Two".
std::vector<CdTextPack> cdTextPacks() {
    std::vector<CdTextPack> packs;
    // laid joins the strings, each ending in NUL, into one stream and cuts it into 12-byte packs.
    // A pack's track field is the string its chunk starts in (0 for the album, 1 and 2 for the
    // tracks), and its position is the offset into that string, capped at 15. For titles, 'Virtual
    // Album' plus NUL is 14 bytes, 'First' starts at 14 and 'Second' at 20, so the chunk at 24 is
    // track 2, position 4.
    auto laid = [&](uint8_t type, const std::vector<std::string>& strings) {
        std::string stream;
        std::vector<size_t> starts;
        for (const std::string& s : strings) {
            starts.push_back(stream.size());
            stream += s;
            stream += '\0';
        }
        for (size_t at = 0; at < stream.size(); at += 12) {
            size_t track = 0;
            while (track + 1 < starts.size() && starts[track + 1] <= at)
                ++track;
            // Sequence numbers run on across all types, taken from the pack count so far.
            packs.push_back(textPack(type, uint8_t(track), uint8_t(packs.size()),
                                     uint8_t(std::min<size_t>(at - starts[track], 15)),
                                     stream.substr(at, 12)));
        }
    };
    laid(0x80, {"Virtual Album", "First", "Second"});
    const size_t titles = packs.size();
    laid(0x81, {"Vexcord", "One", "Two"});
    const size_t performers = packs.size() - titles;
    // The size information fills three 0x8F packs of 12 bytes each. Bytes 1 and 2 are the first
    // and last track, and bytes 4 to 19 count packs per type 0x80 to 0x8F, hence 3 at 4+15. Byte
    // 20 is the last sequence number and byte 28 a language code. With 5 packs already made, the
    // size packs take 5, 6 and 7, so byte 20 is 5+2.
    std::string size(36, '\0');
    size[0] = 0x01;
    size[1] = 1;
    size[2] = 2;
    size[4] = char(titles);
    size[5] = char(performers);
    size[4 + 15] = 3;
    size[20] = char(packs.size() + 2);
    size[28] = 0x09;
    for (uint8_t i = 0; i < 3; ++i)
        packs.push_back(textPack(0x8F, i, uint8_t(packs.size()), 0, size.substr(i * 12, 12)));
    return packs;
}

// Expands the packs into 6-bit symbols as a writer sends them, then repeats that stream to fill
// blocks of 96 bytes each. The eight packs make 192 symbols, exactly two blocks, so the set
// restarts every second block.
std::vector<uint8_t> leadInSubcode(const std::vector<CdTextPack>& packs, size_t blocks) {
    std::vector<uint8_t> symbols;
    for (const CdTextPack& p : packs)
        for (size_t i = 0; i < 18; i += 3) {
            const uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
            for (int shift = 18; shift >= 0; shift -= 6)
                symbols.push_back(uint8_t((v >> shift) & 0x3F));
        }
    std::vector<uint8_t> out(blocks * 96);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = symbols[i % symbols.size()];
    return out;
}

// Describes one recording; by default it has two tracks of 300 and 450 blocks, 750 in all.
struct Burn {
    std::vector<int> trackBlocks = {300, 450};
    bool cdText = false;
    bool testWrite = false;
    int gap = 0; // blocks of pregap (index 0) before track 2, written as audio
};

// Positions are absolute block counts from 00:00:00 and start at 150, track 1's index 1. Minutes,
// seconds and frames come from dividing by 4500 and 75, so 450 is 00:06:00 and the default
// lead-out at 900 is 00:12:00. A gap adds a track 2 index 0 entry and pushes index 1 back by that
// many blocks, and cue.position keeps the lead-out position.
CueSheetBlock cueSheet(const Burn& b) {
    CueSheetBlock cue;
    int position = 150;
    auto add = [&](uint8_t tno, uint8_t index, uint8_t form, int at) {
        cue.entries[size_t(cue.count++)] = {0x01,
                                            tno,
                                            index,
                                            form,
                                            0,
                                            uint8_t(at / 4500),
                                            uint8_t(at % 4500 / 75),
                                            uint8_t(at % 75)};
    };
    // Lead-in form 0x41 asks for CD-Text in the lead-in's sub-channel and 0x01 for none. The
    // second entry is track 1's index 0 at 00:00:00.
    add(0, 0, b.cdText ? 0x41 : 0x01, 0);
    add(1, 0, 0x00, 0);
    for (size_t j = 0; j < b.trackBlocks.size(); ++j) {
        if (j == 1 && b.gap > 0) {
            add(2, 0, 0x00, position);
            position += b.gap;
        }
        add(uint8_t(j + 1), 1, 0x00, position);
        position += b.trackBlocks[j];
    }
    add(0xAA, 1, 0x01, position);
    cue.position = position;
    return cue;
}

// The recording job's calls, in its order. Returns the step that failed, or "".
std::string burn(CMMCDevice& device, const Burn& b) {
    device.SetCueSheet(b.testWrite, cueSheet(b));
    device.ReadDiscInfo();
    int32_t next = 0;
    uint32_t free = 0;
    if (!device.ReadTrackInfo(next, free))
        return "ReadTrackInfo";
    if (!device.SendCueSheet())
        return "SendCueSheet";
    if (b.cdText) {
        if (!device.ReadDiscInfo())
            return "ReadDiscInfo";
        // The lead-in start comes back as packed MSF and is turned into an LBA as kLeadIn74 was.
        // On a 74-minute blank that is -11634, so 11484 blocks of sub-channel go out in 10-block
        // steps up to -150, the last step only 4 blocks.
        const uint32_t msf = device.GetLastLeadInStart();
        const int start = int((msf >> 16) & 0xFF) * 4500 + int((msf >> 8) & 0xFF) * 75 +
                          int(msf & 0xFF) - 150 - 450000;
        const std::vector<uint8_t> subcode = leadInSubcode(cdTextPacks(), size_t(-150 - start));
        for (int lba = start; lba < -150; lba += 10) {
            const int n = std::min(10, -150 - lba);
            if (!device.WriteSubcode(lba, n, &subcode[size_t(lba - start) * 96]))
                return "WriteSubcode";
        }
    }
    // The 150-block pregap before track 1 is written as silence in fifteen writes of 10, and it
    // does not become part of the image's audio.
    const std::vector<uint8_t> silence(10 * 2352, 0);
    for (int lba = -150; lba < 0; lba += 10)
        if (!device.WriteAudio(lba, 10, silence.data()))
            return "WriteAudio pregap";
    // The gap between tracks is written as ordinary audio, so everything from LBA 0 is one
    // continuous audio(total), and the image must equal it.
    int total = b.gap;
    for (const int t : b.trackBlocks)
        total += t;
    const std::vector<uint8_t> data = audio(size_t(total));
    for (int lba = 0; lba < total; lba += 10) {
        const int n = std::min(10, total - lba);
        if (!device.WriteAudio(lba, n, &data[size_t(lba) * 2352]))
            return "WriteAudio " + std::to_string(lba);
    }
    if (!device.SynchronizeCache())
        return "SynchronizeCache";
    return "";
}

// Waits up to 60 seconds for the program and returns its standard output; the exit code is passed
// back only when asked for.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

// Both media answer as blank: disc status 0, session state 0, 97:26:66 as the lead-in start and
// 74:00:00 for the lead-out. The next writable block is -150 and the free count is 74*4500-150 =
// 332850, and only IsErasable tells CD-RW apart. Reading a TOC fails with sense key 05 and ASC 24.
TEST(VirtualRecorder, BlankDiscAnswersLikeABlankCdr) {
    for (const bool rewritable : {false, true}) {
        SCOPED_TRACE(rewritable ? "cdrw" : "cdr");
        auto device = open("virtual:" + freshDisc() + (rewritable ? "?media=cdrw" : ""));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetVendor(), "Vexcord");
        EXPECT_EQ(device->GetProduct(), "Virtual Recorder");
        EXPECT_TRUE(device->CanWriteCDR());
        EXPECT_TRUE(device->CanWriteCDRW());
        EXPECT_TRUE(device->CanTestWrite());
        EXPECT_TRUE(device->HasBurnProof());
        EXPECT_EQ(device->GetBufferSize(), 2048);
        EXPECT_TRUE(device->TestUnitReady());
        ASSERT_TRUE(device->ReadDiscInfo());
        EXPECT_EQ(device->GetDiscStatus(), 0);
        EXPECT_EQ(device->GetLastSessionState(), 0);
        EXPECT_EQ(device->IsErasable(), rewritable);
        EXPECT_EQ(device->GetLastLeadInStart(), (97u << 16) | (26u << 8) | 66u);
        EXPECT_EQ(device->GetLastLeadOutStart(), 74u << 16);
        int32_t next = 0;
        uint32_t free = 0;
        ASSERT_TRUE(device->ReadTrackInfo(next, free));
        EXPECT_EQ(next, -150);
        EXPECT_EQ(free, uint32_t(74 * 4500 - 150));
        EXPECT_FALSE(device->ReadToc());
        EXPECT_EQ(device->GetSenseKey(), 0x05);
        EXPECT_EQ(device->GetASC(), 0x24);
        EXPECT_TRUE(device->LockVolume());
        EXPECT_TRUE(device->UnlockVolume());
    }
    // An 80-minute disc reports 97:15:00 and 80:00:00 instead.
    auto longDisc = open("virtual:" + freshDisc() + "?minutes=80");
    ASSERT_TRUE(longDisc->ReadDiscInfo());
    EXPECT_EQ(longDisc->GetLastLeadInStart(), (97u << 16) | (15u << 8));
    EXPECT_EQ(longDisc->GetLastLeadOutStart(), 80u << 16);
}

// The default burn is 750 blocks. The image holds them from LBA 0 with no pregap, so track 2 sits
// at 300, which the cue writes as 00:04:00. Tools that add the 150-block offset show 00:02:00,
// 00:06:00 and a lead-out at 00:12:00.
TEST(VirtualRecorder, ASessionBecomesAnImageThatLibcdioAndTheCliRead) {
    const std::string path = freshDisc("album");
    auto device = open("virtual:" + path);
    ASSERT_NE(device, nullptr);
    Burn b;
    b.cdText = true;
    ASSERT_EQ(burn(*device, b), "");

    // The image: audio from LBA 0, the tracks where the cue sheet put them, the packs.
    const QByteArray bin = test::ReadFileBytes(QString::fromStdString(path + ".bin"));
    const std::vector<uint8_t> expected = audio(750);
    ASSERT_EQ(size_t(bin.size()), expected.size());
    EXPECT_TRUE(
        std::equal(expected.begin(), expected.end(), reinterpret_cast<const uint8_t*>(bin.data())));
    EXPECT_EQ(test::ReadFileBytes(QString::fromStdString(path + ".cue")),
              QByteArray("CDTEXTFILE \"album.cdt\"\nFILE \"album.bin\" BINARY\n"
                         "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"));
    const QByteArray cdt = test::ReadFileBytes(QString::fromStdString(path + ".cdt"));
    // The .cdt holds each pack whole, CRC included, 18 bytes apiece.
    EXPECT_EQ(size_t(cdt.size()), cdTextPacks().size() * 18);

    // libcdio's own reader: track starts and every sample.
    CdIo_t* cdio = cdio_open_cue((path + ".cue").c_str());
    ASSERT_NE(cdio, nullptr);
    EXPECT_EQ(cdio_get_num_tracks(cdio), 2);
    EXPECT_EQ(cdio_get_track_lsn(cdio, 1), 0);
    EXPECT_EQ(cdio_get_track_lsn(cdio, 2), 300);
    EXPECT_EQ(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK), 750);
    std::vector<uint8_t> read(750 * 2352);
    ASSERT_EQ(cdio_read_audio_sectors(cdio, read.data(), 0, 750), DRIVER_OP_SUCCESS);
    EXPECT_EQ(read, expected);
    cdio_destroy(cdio);

    // cd-paranoia, reading the image as a disc, returns the same samples.
    const QString raw = test::MakeTempFolder(QStringLiteral("paranoia")) + "all.raw";
    int paranoiaExit = -1;
    // cd-paranoia takes the .cue as its drive; -r writes raw samples, so the file must match
    // audio(750) byte for byte.
    run("cd-paranoia", {"-d", QString::fromStdString(path + ".cue"), "-Z", "-r", "1-2", raw},
        &paranoiaExit);
    EXPECT_EQ(paranoiaExit, 0);
    const QByteArray ripped = test::ReadFileBytes(raw);
    ASSERT_EQ(size_t(ripped.size()), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           reinterpret_cast<const uint8_t*>(ripped.data())));

    // cd-info, a separate program over libcdio, sees the same tracks and the CD-Text.
    const QString info = run("cd-info", {"--no-header", "--no-cddb", "--no-device-info", "-i",
                                         QString::fromStdString(path + ".cue")});
    EXPECT_TRUE(info.contains(QRegularExpression(R"(\n\s+1: 00:02:00\s+000000 audio)")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(R"(\n\s+2: 00:06:00\s+000300 audio)")));
    EXPECT_TRUE(info.contains(QRegularExpression(R"(\n170: 00:12:00\s+000750 leadout)")));
    EXPECT_TRUE(info.contains("TITLE: Virtual Album"));
    EXPECT_TRUE(info.contains("PERFORMER: Two"));

    // The program's own CD reader, through the command line.
    int code = -1;
    // The command-line reader reports start LBAs and CD-Text as JSON; track 2's title 'Second'
    // shows the packs' track fields were laid out right.
    const QString toc =
        run(test::ProgramFolderPath() + "vexcord-cli",
            {"toc", "-d", QString::fromStdString(path + ".cue"), "--json", "--no-freedb"}, &code);
    ASSERT_EQ(code, 0);
    const QJsonObject json = QJsonDocument::fromJson(toc.toUtf8()).object();
    const QJsonArray tracks = json["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].toObject()["startLba"].toInt(), 0);
    EXPECT_EQ(tracks[1].toObject()["startLba"].toInt(), 300);
    EXPECT_EQ(tracks[1].toObject()["title"].toString(), "Second");
    EXPECT_EQ(json["cdText"].toObject()["title"].toString(), "Virtual Album");

    // The recorder now holds a closed disc.
    ASSERT_TRUE(device->ReadDiscInfo());
    // Status 2 and session state 3 are what the recorder reports once the session is closed, and
    // this CD-R is then not erasable. The TOC and full TOC match the image: point A2h, the
    // lead-out, sits at 00:12:00, and ReadCapacity gives the last block, 750-1.
    EXPECT_EQ(device->GetDiscStatus(), 2);
    EXPECT_EQ(device->GetLastSessionState(), 3);
    EXPECT_FALSE(device->IsErasable());
    ASSERT_TRUE(device->ReadToc());
    EXPECT_EQ(device->GetTocFirstTrack(), 1);
    EXPECT_EQ(device->GetTocLastTrack(), 2);
    EXPECT_EQ(device->GetTrackStart(2), 300);
    EXPECT_EQ(device->GetTrackAdr(2), 1);
    ASSERT_TRUE(device->ReadFullToc());
    bool leadOut = false;
    for (int i = 0; i < device->GetFullTocCount(); ++i)
        if (device->GetFullTocPoint(i) == 0xA2) {
            leadOut = true;
            EXPECT_EQ(device->GetFullTocPMin(i), 0);
            EXPECT_EQ(device->GetFullTocPSec(i), 12);
            EXPECT_EQ(device->GetFullTocPFrame(i), 0);
        }
    EXPECT_TRUE(leadOut);
    uint32_t last = 0;
    ASSERT_TRUE(device->ReadCapacity(last));
    EXPECT_EQ(last, 749u);
    EXPECT_TRUE(device->Eject());
}

TEST(VirtualRecorder, APregapBetweenTracksKeepsItsAudioAndTheTrackStart) {
    // Track 1 has 300 blocks, then a 75-block gap, then track 2 with 400, for 775 blocks in the
    // image. The cue puts index 0 at 300 (00:04:00) and index 1 at 375 (00:05:00), and a new
    // device opened on the same files reads 375 from its TOC.
    const std::string path = freshDisc("gap");
    Burn b;
    b.trackBlocks = {300, 400};
    b.gap = 75;
    ASSERT_EQ(burn(*open("virtual:" + path), b), "");
    EXPECT_EQ(test::ReadFileBytes(QString::fromStdString(path + ".cue")),
              QByteArray("FILE \"gap.bin\" BINARY\n"
                         "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 AUDIO\n    INDEX 00 00:04:00\n    INDEX 01 00:05:00\n"));
    CdIo_t* cdio = cdio_open_cue((path + ".cue").c_str());
    ASSERT_NE(cdio, nullptr);
    EXPECT_EQ(cdio_get_track_lsn(cdio, 2), 375);
    EXPECT_EQ(cdio_get_track_pregap_lsn(cdio, 2), 300);
    EXPECT_EQ(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK), 775);
    std::vector<uint8_t> read(775 * 2352);
    ASSERT_EQ(cdio_read_audio_sectors(cdio, read.data(), 0, 775), DRIVER_OP_SUCCESS);
    EXPECT_EQ(read, audio(775));
    cdio_destroy(cdio);
    auto device = open("virtual:" + path);
    ASSERT_TRUE(device->ReadToc());
    EXPECT_EQ(device->GetTrackStart(2), 375);
}

TEST(VirtualRecorder, AClosedDiscRefusesAnotherSession) {
    const std::string path = freshDisc();
    ASSERT_EQ(burn(*open("virtual:" + path), Burn{}), "");
    const QByteArray before = test::ReadFileBytes(QString::fromStdString(path + ".bin"));

    // A later run: the files are the disc.
    auto device = open("virtual:" + path);
    ASSERT_TRUE(device->ReadDiscInfo());
    EXPECT_EQ(device->GetDiscStatus(), 2);
    int32_t next = 0;
    uint32_t free = 0;
    EXPECT_FALSE(device->ReadTrackInfo(next, free));
    device->SetCueSheet(false, cueSheet(Burn{}));
    EXPECT_FALSE(device->SendCueSheet());
    EXPECT_EQ(device->GetSenseKey(), 0x05);
    EXPECT_EQ(device->GetASC(), 0x30);
    const std::vector<uint8_t> block(2352, 1);
    EXPECT_FALSE(device->WriteAudio(-150, 1, block.data()));
    EXPECT_EQ(device->GetASC(), 0x2C);
    EXPECT_EQ(test::ReadFileBytes(QString::fromStdString(path + ".bin")), before);
}

TEST(VirtualRecorder, ErasingACdrwMakesItBlankAndACdrRefuses) {
    // On a CD-RW, BlankMinimal and BlankDisc both remove the image files and leave a blank that
    // records again, here with one 320-block track. A CD-R refuses with 05/30 and keeps its cue.
    const std::string rw = freshDisc();
    auto cdrw = open("virtual:" + rw + "?media=cdrw");
    ASSERT_EQ(burn(*cdrw, Burn{}), "");
    ASSERT_TRUE(cdrw->ReadDiscInfo());
    EXPECT_TRUE(cdrw->IsErasable());
    EXPECT_TRUE(cdrw->BlankMinimal());
    EXPECT_FALSE(exists(rw + ".cue"));
    EXPECT_FALSE(exists(rw + ".bin"));
    ASSERT_TRUE(cdrw->ReadDiscInfo());
    EXPECT_EQ(cdrw->GetDiscStatus(), 0);
    ASSERT_EQ(burn(*cdrw, Burn{{320}}), "") << "a blanked disc records again";
    EXPECT_TRUE(cdrw->BlankDisc());
    EXPECT_FALSE(exists(rw + ".cue"));

    const std::string r = freshDisc();
    auto cdr = open("virtual:" + r);
    ASSERT_EQ(burn(*cdr, Burn{}), "");
    EXPECT_FALSE(cdr->BlankDisc());
    EXPECT_EQ(cdr->GetSenseKey(), 0x05);
    EXPECT_EQ(cdr->GetASC(), 0x30);
    EXPECT_TRUE(exists(r + ".cue"));
}

TEST(VirtualRecorder, ATestWriteWritesNothing) {
    const std::string path = freshDisc();
    auto device = open("virtual:" + path);
    Burn b;
    b.testWrite = true;
    b.cdText = true;
    // With the test-write flag every call succeeds, yet the folder holds no file, hidden ones
    // included, and the disc still reads as blank.
    ASSERT_EQ(burn(*device, b), "");
    EXPECT_FALSE(exists(path + ".bin"));
    EXPECT_FALSE(exists(path + ".cue"));
    EXPECT_FALSE(exists(path + ".cdt"));
    EXPECT_TRUE(QDir(QFileInfo(QString::fromStdString(path)).path())
                    .entryList(QDir::Files | QDir::Hidden)
                    .isEmpty());
    ASSERT_TRUE(device->ReadDiscInfo());
    EXPECT_EQ(device->GetDiscStatus(), 0);
}

TEST(VirtualRecorder, FaultOptions) {
    struct Case {
        const char* options;
        std::string failsAt; // "" when the burn succeeds
        SenseCode sense;
        bool image;
    };
    // Each option is used alone on a fresh disc, checking where the burn stops, the sense data
    // then and whether an image is left. write-error=123 falls in the write of blocks 120 to 129,
    // so that write is the one reported. not-ready=6 still ends in a full image. blocks=600 fails
    // at the cue sheet because the default lead-out at 900 is LBA 750, past 600.
    const Case cases[] = {
        {"reject-cue=1", "SendCueSheet", {0x05, 0x26, 0x00}, false},
        {"write-error=123", "WriteAudio 120", {0x03, 0x0C, 0x00}, false},
        {"write-error=0", "WriteAudio 0", {0x03, 0x0C, 0x00}, false},
        {"not-ready=6", "", {}, true},
        {"no-disc=1", "ReadTrackInfo", {0x02, 0x3A, 0x00}, false},
        {"blocks=600", "SendCueSheet", {0x05, 0x21, 0x00}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string path = freshDisc();
        auto device = open("virtual:" + path + "?" + c.options);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(burn(*device, Burn{}), c.failsAt);
        if (!c.failsAt.empty()) {
            EXPECT_EQ(device->GetSenseKey(), c.sense.key);
            EXPECT_EQ(device->GetASC(), c.sense.asc);
            EXPECT_EQ(device->GetASCQ(), c.sense.ascq);
        }
        EXPECT_EQ(exists(path + ".cue"), c.image);
        EXPECT_EQ(exists(path + ".bin"), c.image);
    }

    // After a write error the session cannot close, and the blank stays blank.
    const std::string path = freshDisc();
    // write-error counts from LBA 0: all pregap writes succeed and block 5 fails the first
    // program-area write. SynchronizeCache then fails and the disc remains blank.
    auto device = open("virtual:" + path + "?write-error=5");
    device->SetCueSheet(false, cueSheet(Burn{}));
    ASSERT_TRUE(device->SendCueSheet());
    const std::vector<uint8_t> block(10 * 2352, 0);
    for (int lba = -150; lba < 0; lba += 10)
        ASSERT_TRUE(device->WriteAudio(lba, 10, block.data()));
    EXPECT_FALSE(device->WriteAudio(0, 10, block.data()));
    EXPECT_FALSE(device->SynchronizeCache());
    ASSERT_TRUE(device->ReadDiscInfo());
    EXPECT_EQ(device->GetDiscStatus(), 0);

    // With no disc, TestUnitReady fails with ASC 3A and disc information cannot be read.
    auto empty = open("virtual:" + freshDisc() + "?no-disc=1");
    EXPECT_FALSE(empty->TestUnitReady());
    EXPECT_EQ(empty->GetASC(), 0x3A);
    EXPECT_FALSE(empty->ReadDiscInfo());
}

TEST(VirtualRecorder, WritesOutOfOrderAreRefused) {
    // Before a cue sheet, any write gets ASC 2C. After it, writes must start at -150 or get ASC
    // 21, and lead-in sub-channel is refused when the sheet asks for none. SynchronizeCache fails
    // when the writes stop short of the lead-out.
    auto device = open("virtual:" + freshDisc());
    const std::vector<uint8_t> block(10 * 2352, 0);
    EXPECT_FALSE(device->WriteAudio(-150, 1, block.data())) << "no cue sheet yet";
    EXPECT_EQ(device->GetASC(), 0x2C);
    device->SetCueSheet(false, cueSheet(Burn{}));
    ASSERT_TRUE(device->SendCueSheet());
    EXPECT_FALSE(device->WriteAudio(-140, 10, block.data()));
    EXPECT_EQ(device->GetASC(), 0x21);
    EXPECT_FALSE(device->WriteSubcode(kLeadIn74, 1, block.data())) << "no lead-in data asked for";
    EXPECT_TRUE(device->WriteAudio(-150, 10, block.data()));
    EXPECT_FALSE(device->SynchronizeCache()) << "the session does not reach its lead-out";

    // Lead-in data comes first, from the lead-in's start, in 96-byte blocks.
    Burn withText;
    // The same device accepts a new sheet with CD-Text after the failed close. Sub-channel must
    // begin at the lead-in's own start, kLeadIn74, and go in as 96-byte blocks, so a 2352-byte
    // write there gets ASC 24. Once audio at -150 has been written, the lead-in can no longer be
    // written.
    withText.cdText = true;
    device->SetCueSheet(false, cueSheet(withText));
    ASSERT_TRUE(device->SendCueSheet());
    EXPECT_FALSE(device->WriteSubcode(kLeadIn74 + 10, 1, block.data()));
    EXPECT_EQ(device->GetASC(), 0x21);
    EXPECT_FALSE(device->WriteAudio(kLeadIn74, 1, block.data())) << "2352-byte lead-in blocks";
    EXPECT_EQ(device->GetASC(), 0x24);
    EXPECT_TRUE(device->WriteSubcode(kLeadIn74, 10, block.data()));
    EXPECT_TRUE(device->WriteAudio(-150, 10, block.data()));
    EXPECT_FALSE(device->WriteSubcode(kLeadIn74 + 10, 10, block.data()))
        << "no lead-in once the pregap is being written";
}

TEST(VirtualRecorder, WriteSpeedsAreProbed) {
    // With speed=16, 16x is the top write speed in kB/s. The expected values are steps of 176.4
    // with the fraction dropped, so 1x is 176, 12x is 2116 and 16x is 2822, seven speeds in all.
    // After SetWriteSpeed, bytes 20 and 21 of the capabilities page, high byte first, read back
    // 1411.
    auto device = open("virtual:" + freshDisc() + "?speed=16");
    EXPECT_EQ(device->GetMaxWriteSpeed(), 2822);
    EXPECT_EQ(device->DetectWriteSpeeds(), 7);
    const int expected[][2] = {{1, 176},   {2, 352},   {4, 705},  {8, 1411},
                               {10, 1764}, {12, 2116}, {16, 2822}};
    for (const auto& e : expected)
        EXPECT_EQ(device->GetWriteSpeed(e[0]), e[1]) << e[0];
    ASSERT_TRUE(device->SetWriteSpeed(1411));
    ASSERT_TRUE(device->ReadCapabilities());
    EXPECT_EQ(device->GetCapabilitiesPage()[20] << 8 | device->GetCapabilitiesPage()[21], 1411);
}

TEST(DetectDevices, ListsTheUsersVirtualRecordersThenTheGivenOnes) {
    const QString folder = test::MakeTempFolder(QStringLiteral("list"));
    const std::string a = freshDisc("a"), b = freshDisc("b"), c = freshDisc("c");
    const QString list = folder + "recorders.txt";
    test::WriteFileBytes(list, QString("# my recorders\n\nvirtual:%1?media=cdrw\n/dev/sda\n"
                                       "  virtual:%2  \nvirtual:%3?colour=red\n")
                                   .arg(QString::fromStdString(a), QString::fromStdString(b),
                                        QString::fromStdString(c))
                                   .toUtf8());
    DeviceTable table;
    DeviceSources sources;
    sources.devFolder = test::MakeTempFolder(QStringLiteral("dev")).toStdString();
    sources.recorderList = list.toStdString();
    const DetectReport report =
        DetectDevices(table, {"virtual:" + c, "virtual:" + a + "?media=cdrw"}, sources);
    ASSERT_EQ(report.count, 3);
    EXPECT_EQ(table[0]->GetName(), "virtual:" + a + "?media=cdrw");
    EXPECT_EQ(table[1]->GetName(), "virtual:" + b);
    EXPECT_EQ(table[2]->GetName(), "virtual:" + c);
    EXPECT_STREQ(table[0]->GetTypeName(), "MMC");
    EXPECT_EQ(table[0]->GetDescription(), "Vexcord Virtual Recorder 1.0");
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_NE(report.problems[0].find("line 4"), std::string::npos) << report.problems[0];
    EXPECT_NE(report.problems[1].find("colour"), std::string::npos) << report.problems[1];

    // 34 more names meet the 32-place table. The list's a and b take the first two places and the
    // given names fill the other 30, so place 31 holds many[29], and the overflow is the last
    // problem reported.
    std::vector<std::string> many;
    for (int i = 0; i < 34; ++i)
        many.push_back("virtual:" + folder.toStdString() + "d" + std::to_string(i));
    const DetectReport full = DetectDevices(table, many, sources);
    EXPECT_EQ(full.count, 32);
    EXPECT_EQ(table.Count(), 32);
    // The list's two come first, so the given names fill 30 places.
    EXPECT_EQ(table[31]->GetName(), many[29]);
    EXPECT_NE(full.problems.back().find("more than 32"), std::string::npos);
}

} // namespace
