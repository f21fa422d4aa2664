// The emulated drive's parts without a process around them: the cue sheet parser on good
// and broken sheets, the disc layout, the answers to malformed commands, the faults, the
// ioctl translation and the environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/cdrom.h>
#include <map>
#include <scsi/sg.h>
#include <unistd.h>

#include "cd_text.h"
#include "cue_sheet.h"
#include "disc_image.h"
#include "drive.h"
#include "drive_config.h"
#include "ioctl_handler.h"

namespace {

using namespace vx::emu;

// ---- the cue sheet ----

TEST(CueSheet, ReadsFilesTracksIndexesAndMetadata) {
    // The sheet opens with a UTF-8 byte order mark, ends its first line with CR LF, indents its
    // commands and writes "track 02 mode1/2352" in lower case, so the parser has to accept all of
    // these. The REM line is accepted, and nothing from it is checked.
    const std::string text = "\xEF\xBB\xBF"
                             "REM GENRE Test\r\n"
                             "CATALOG 0123456789012\n"
                             "PERFORMER \"The Band\"\n"
                             "TITLE \"An Album\"\n"
                             "FILE \"a b.bin\" BINARY\n"
                             "  TRACK 01 AUDIO\n"
                             "    FLAGS DCP PRE\n"
                             "    ISRC GBAAA9900001\n"
                             "    TITLE \"One\"\n"
                             "    INDEX 01 00:00:00\n"
                             "  track 02 mode1/2352\n"
                             "    PREGAP 00:02:00\n"
                             "    INDEX 01 01:00:10\n"
                             "    POSTGAP 00:00:05\n"
                             "FILE \"c.bin\" BINARY\n"
                             "  TRACK 03 AUDIO\n"
                             "    SONGWRITER \"Writer\"\n"
                             "    INDEX 00 00:00:00\n"
                             "    INDEX 01 00:01:00\n"
                             "    INDEX 02 00:03:00\n";
    CueSheet sheet;
    std::string error;
    ASSERT_TRUE(ParseCueSheet(text, sheet, &error)) << error;
    // FILE names come back without their quotes, keep their inner space, and stay in sheet order.
    EXPECT_EQ(sheet.files, (std::vector<std::string>{"a b.bin", "c.bin"}));
    EXPECT_EQ(sheet.catalog, "0123456789012");
    EXPECT_EQ(sheet.text.title, "An Album");
    EXPECT_EQ(sheet.text.performer, "The Band");
    ASSERT_EQ(sheet.tracks.size(), 3u);
    const CueTrack& one = sheet.tracks[0];
    // FLAGS DCP PRE becomes the two flag bits or'ed together.
    EXPECT_EQ(one.flags, kFlagCopyPermitted | kFlagPreEmphasis);
    EXPECT_EQ(one.isrc, "GBAAA9900001");
    EXPECT_EQ(one.text.title, "One");
    // Index times are minutes:seconds:frames at 75 frames a second, counted from the start of the
    // track's own file.
    EXPECT_EQ(*one.index1, 0u);
    const CueTrack& two = sheet.tracks[1];
    EXPECT_EQ(two.mode, TrackMode::Mode1);
    // PREGAP 00:02:00 is 2 × 75 = 150 sectors; POSTGAP 00:00:05 is just 5.
    EXPECT_EQ(two.pregap, 150u);
    EXPECT_EQ(two.postgap, 5u);
    // 01:00:10 is 60 × 75 + 10 = 4510 frames into a.bin.
    EXPECT_EQ(*two.index1, 4510u);
    const CueTrack& three = sheet.tracks[2];
    // Files are numbered from 0, so the second FILE is 1.
    EXPECT_EQ(three.file, 1);
    EXPECT_EQ(*three.index0, 0u);
    // Track 3 lies in c.bin, so its INDEX 00 is 0 and its INDEX 01 at 00:01:00 is 75. INDEX 02
    // only has to be accepted.
    EXPECT_EQ(*three.index1, 75u);
    EXPECT_EQ(three.text.songwriter, "Writer");
}

TEST(CueSheet, RefusesBrokenSheetsWithTheLine) {
    // head opens a file and track 1 but gives no INDEX, so most cases complete it with their own
    // broken line.
    const std::string head = "FILE \"x.bin\" BINARY\n  TRACK 01 AUDIO\n";
    // Every case must be refused with a message. The std::map runs the cases in name order, and
    // SCOPED_TRACE names any that fails. "NUL byte" builds its string with an explicit length of
    // 19 so the embedded zero survives. "index in another file" puts track 1's INDEX 01 after a
    // second FILE.
    const std::map<std::string, std::string> cases = {
        {"no tracks", "FILE \"x.bin\" BINARY\n"},
        {"no INDEX 01", head},
        {"TRACK before FILE", "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"},
        {"numbers that skip", head + "INDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:01:00\n"},
        {"track 0", "FILE \"x.bin\" BINARY\nTRACK 00 AUDIO\nINDEX 01 00:00:00\n"},
        {"seconds past 59", head + "INDEX 01 00:60:00\n"},
        {"frames past 74", head + "INDEX 01 00:00:75\n"},
        {"time without frames", head + "INDEX 01 00:00\n"},
        {"negative time", head + "INDEX 01 -1:00:00\n"},
        {"unterminated quote", "FILE \"x.bin BINARY\n"},
        {"text after a quote", "TITLE \"a\"b\n" + head + "INDEX 01 00:00:00\n"},
        {"unknown command", head + "INDEX 01 00:00:00\nSPEED 4\n"},
        {"WAVE file", "FILE \"x.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"},
        {"mode 2 track", "FILE \"x.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n"},
        {"INDEX 00 after 01", head + "INDEX 01 00:01:00\nINDEX 00 00:00:00\n"},
        {"INDEX 01 before 00", head + "INDEX 00 00:02:00\nINDEX 01 00:01:00\n"},
        {"INDEX 02 first", head + "INDEX 02 00:00:00\n"},
        {"track before the previous",
         head + "INDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:04:00\n"},
        {"empty track", head + "INDEX 01 00:05:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n"},
        {"ISRC too short", head + "ISRC US123\nINDEX 01 00:00:00\n"},
        {"ISRC letters in the serial", head + "ISRC USABC99ABCDE\nINDEX 01 00:00:00\n"},
        {"CATALOG of 12 digits", "CATALOG 012345678901\n" + head + "INDEX 01 00:00:00\n"},
        {"CATALOG in a track", head + "CATALOG 0123456789012\nINDEX 01 00:00:00\n"},
        {"unknown flag", head + "FLAGS LOUD\nINDEX 01 00:00:00\n"},
        {"PREGAP after the index", head + "INDEX 01 00:00:00\nPREGAP 00:02:00\n"},
        {"POSTGAP before the index", head + "POSTGAP 00:02:00\nINDEX 01 00:00:00\n"},
        {"ISRC outside a track", "ISRC USABC9900001\n" + head + "INDEX 01 00:00:00\n"},
        {"text too long", head + "TITLE \"" + std::string(161, 'a') + "\"\nINDEX 01 00:00:00\n"},
        {"line too long", head + "REM " + std::string(2000, 'a') + "\nINDEX 01 00:00:00\n"},
        {"NUL byte", head + std::string("INDEX 01 00:00:00\0\n", 19)},
        {"missing argument", head + "INDEX 01\n"},
        {"index in another file", head + "FILE \"y.bin\" BINARY\nINDEX 01 00:00:00\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        CueSheet sheet;
        std::string error;
        EXPECT_FALSE(ParseCueSheet(text, sheet, &error));
        // A refusal with no message fails the test as well.
        EXPECT_FALSE(error.empty());
    }
}

// Builds a hundred entries. For the last one, t % 100 gives TRACK 00, and its minute prints as 100
// because %02d only pads. The whole sheet must be refused.
TEST(CueSheet, BoundsTheTrackCountAndTheSize) {
    std::string many = "FILE \"x.bin\" BINARY\n";
    for (int t = 1; t <= 100; ++t) {
        char line[64];
        std::snprintf(line, sizeof line, "TRACK %02d AUDIO\nINDEX 01 %02d:00:00\n", t % 100, t);
        many += line;
    }
    CueSheet sheet;
    std::string error;
    EXPECT_FALSE(ParseCueSheet(many, sheet, &error));
    // The text is one byte more than kMaxCueBytes, all newlines. The error must name the 1 MiB
    // bound, which shows that the size caused the refusal.
    const std::string huge(kMaxCueBytes + 1, '\n');
    EXPECT_FALSE(ParseCueSheet(huge, sheet, &error));
    EXPECT_NE(error.find("1 MiB"), std::string::npos) << error;
}

// ---- the layout ----

// Each sector of each file is filled with its file number and sector number.
class PatternSource final : public SectorSource {
public:
    // Odd bytes hold file + 1; even bytes hold the file's sector number modulo 251, plus 1. No
    // byte is ever 0 for files numbered below 255, so an all-zero sector on the disc must be
    // silence the layout added. In the checks below, byte 0 of a.bin's sector 150 reads 151.
    bool Read(int file, uint64_t offset, std::span<uint8_t> out) override {
        for (size_t i = 0; i < out.size(); ++i) {
            const uint64_t at = offset + i;
            out[i] = uint8_t(at % 2 ? file + 1 : (at / kSectorBytes) % 251 + 1);
        }
        // The source never fails, so every read error in these tests comes from the drive.
        return true;
    }
};

// Parses the sheet and lays it over PatternSource, with one byte size per FILE in sheet order.
// Failures are recorded through EXPECT, but the disc is returned anyway.
std::unique_ptr<DiscImage> layDisc(const std::string& cue, std::vector<uint64_t> sizes) {
    CueSheet sheet;
    std::string error;
    EXPECT_TRUE(ParseCueSheet(cue, sheet, &error)) << error;
    auto disc = std::make_unique<DiscImage>();
    EXPECT_TRUE(DiscImage::Lay(sheet, sizes, std::make_unique<PatternSource>(), *disc, &error))
        << error;
    return disc;
}

// Reads one whole sector through the layout and checks whether every byte is zero. With
// PatternSource, that happens only for inserted pregap or postgap silence.
bool isSilence(const DiscImage& disc, int32_t lba) {
    std::array<uint8_t, kSectorBytes> s;
    EXPECT_TRUE(disc.ReadSector(lba, s));
    return std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0; });
}

// Track 2's INDEX 00 at 00:01:00 is frame 75 and its INDEX 01 at 00:01:10 is 85. Track 3's INDEX
// 01 is file sector 150, but 20 PREGAP sectors are inserted before it, so every a.bin sector from
// 150 on sits 20 LBAs later.
TEST(DiscLayout, PlacesPregapsPostgapsAndFilesOneAfterAnother) {
    const auto disc = layDisc("FILE \"a.bin\" BINARY\n"
                              "TRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                              "TRACK 02 AUDIO\nINDEX 00 00:01:00\nINDEX 01 00:01:10\n"
                              "TRACK 03 AUDIO\nPREGAP 00:00:20\nINDEX 01 00:02:00\n"
                              "POSTGAP 00:00:07\n"
                              "FILE \"b.bin\" BINARY\n"
                              "TRACK 04 AUDIO\nINDEX 01 00:00:30\n",
                              {200 * uint64_t(kSectorBytes), 100 * uint64_t(kSectorBytes) + 1});
    const auto& t = disc->Tracks();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].start, 0);
    // pregap holds the LBA where index 0 begins; start holds the LBA of index 1.
    EXPECT_EQ(t[1].pregap, 75);
    EXPECT_EQ(t[1].start, 85);
    // Track 3 has no INDEX 00, so its pregap begins with the 20 inserted sectors at 150, and its
    // start is 150 + 20.
    EXPECT_EQ(t[2].pregap, 150);
    EXPECT_EQ(t[2].start, 170); // PREGAP silence is not in the file
    // a.bin ends at its sector 200, then 7 sectors of postgap, then b.bin from 227
    EXPECT_EQ(t[3].pregap, 227 + 30);
    // Track 4 has no gap of its own, so its pregap and start are both 30 frames into b.bin.
    EXPECT_EQ(t[3].start, 227 + 30);
    // b.bin holds 100 sectors plus one byte, which makes 101 sectors.
    EXPECT_EQ(disc->LeadOut(), 227 + 101); // a partial last sector counts whole
    // 150 and 169 are the first and last inserted PREGAP sectors; 220 = 200 + 20 is the first
    // postgap sector.
    EXPECT_TRUE(isSilence(*disc, 150));
    EXPECT_TRUE(isSilence(*disc, 169));
    EXPECT_FALSE(isSilence(*disc, 170));
    EXPECT_TRUE(isSilence(*disc, 220));
    std::array<uint8_t, kSectorBytes> s;
    ASSERT_TRUE(disc->ReadSector(170, s));
    EXPECT_EQ(s[0], 150 + 1); // sector 150 of a.bin
    // LBA 267 is b.bin's sector 40, so byte 0 is 41 and byte 1 is file 1 + 1.
    ASSERT_TRUE(disc->ReadSector(227 + 40, s));
    EXPECT_EQ(s[0], 40 + 1);
    EXPECT_EQ(s[1], 2); // file b
    EXPECT_EQ(disc->TrackAt(74)->number, 1);
    EXPECT_EQ(disc->TrackAt(75)->number, 2); // a pregap is its track's
    // 160 falls inside the inserted silence, which belongs to track 3.
    EXPECT_EQ(disc->TrackAt(160)->number, 3);
    // The lead-out LBA belongs to no track.
    EXPECT_EQ(disc->TrackAt(disc->LeadOut()), nullptr);
}

// Track 2's INDEX 01 at 00:02:00 is sector 150 of a 150-sector file, one past its last sector. Lay
// must refuse and name track 2.
TEST(DiscLayout, RefusesATrackPastTheEndOfItsFile) {
    CueSheet sheet;
    std::string error;
    ASSERT_TRUE(ParseCueSheet("FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                              "TRACK 02 AUDIO\nINDEX 01 00:02:00\n",
                              sheet, &error));
    DiscImage disc;
    EXPECT_FALSE(DiscImage::Lay(sheet, {150 * uint64_t(kSectorBytes)},
                                std::make_unique<PatternSource>(), disc, &error));
    EXPECT_NE(error.find("track 2"), std::string::npos) << error;
    // The same DiscImage is reused after the refusal; a file one sector larger than
    // kMaxDiscSectors is refused too.
    EXPECT_FALSE(DiscImage::Lay(sheet, {uint64_t(kMaxDiscSectors + 1) * kSectorBytes},
                                std::make_unique<PatternSource>(), disc, &error));
}

// ---- commands ----

// Track 1 audio (LBA 0-299), track 2 audio with a 75-sector pregap (300-374, start 375),
// track 3 data (start 600), lead-out 700.
const char* const kDiscCue = "CATALOG 1234567890123\n"
                             "TITLE \"Disc\"\n"
                             "FILE \"d.bin\" BINARY\n"
                             "TRACK 01 AUDIO\nTITLE \"First\"\nINDEX 01 00:00:00\n"
                             "TRACK 02 AUDIO\nFLAGS PRE\nISRC USXYZ2400002\n"
                             "INDEX 00 00:04:00\nINDEX 01 00:05:00\n"
                             "TRACK 03 MODE1/2352\nINDEX 01 00:08:00\n";

// data is trimmed to result.transferred, so its size is what the command really returned.
struct Reply {
    CommandResult result;
    std::vector<uint8_t> data;
};

class DriveTest : public ::testing::Test {
protected:
    // The same sheet is laid twice. The drive owns one image; the other stays in disc_ as the
    // reference for expected bytes, untouched by faults, read offsets or any other drive state.
    explicit DriveTest(DriveConfig config = {}) {
        drive_ = std::make_unique<EmulatedDrive>(config,
                                                 layDisc(kDiscCue, {700 * uint64_t(kSectorBytes)}));
        disc_ = layDisc(kDiscCue, {700 * uint64_t(kSectorBytes)});
    }
    // buffer is the data-in space. The third argument, data sent to the drive, is empty here; the
    // MODE SELECT test passes its parameter list there.
    Reply run(std::vector<uint8_t> cdb, size_t buffer = 4096) {
        Reply r;
        r.data.resize(buffer);
        r.result = drive_->Execute(cdb, r.data, {});
        r.data.resize(r.result.transferred);
        return r;
    }
    // Builds a 12-byte READ CD. Byte 1 carries the sector type in bits 2-4, bytes 2-5 the LBA
    // big-endian, bytes 6-8 a 24-bit sector count, and then come the field byte and the
    // sub-channel byte. With the defaults, each sector comes back whole at kSectorBytes. A
    // negative lba fills the high bytes with ones.
    static std::vector<uint8_t> readCd(int32_t lba, uint32_t count, uint8_t type = 0,
                                       uint8_t fields = 0xF8, uint8_t sub = 0) {
        return {0xBE,
                uint8_t(type << 2),
                uint8_t(lba >> 24),
                uint8_t(lba >> 16),
                uint8_t(lba >> 8),
                uint8_t(lba),
                uint8_t(count >> 16),
                uint8_t(count >> 8),
                uint8_t(count),
                fields,
                sub,
                0};
    }
    // Reads the reference image at a byte position; the read-offset test needs that position to be
    // negative at times.
    std::vector<uint8_t> stream(int64_t position, size_t bytes) {
        std::vector<uint8_t> out(bytes);
        EXPECT_TRUE(disc_->ReadStream(position, out));
        return out;
    }
    std::unique_ptr<EmulatedDrive> drive_;
    std::unique_ptr<DiscImage> disc_;
};

// The do/while(0) makes the macro one statement. It checks that the command failed and checks all
// three sense values.
#define EXPECT_SENSE(reply, k, a, q)                                                               \
    do {                                                                                           \
        EXPECT_FALSE((reply).result.good);                                                         \
        EXPECT_EQ((reply).result.sense.key, k);                                                    \
        EXPECT_EQ((reply).result.sense.asc, a);                                                    \
        EXPECT_EQ((reply).result.sense.ascq, q);                                                   \
    } while (0)

// Each case expects its sense and nothing transferred. The boundaries work out as follows.
// readCd(699, 2) covers 699 and 700, and 700 is the lead-out. 10 + 0xFFFFFF sectors runs past the
// disc. Two sectors need 2 × kSectorBytes, but the buffer has kSectorBytes + 10. LBA 0x2BC in
// READ(12) and SEEK is 700. The MSF READ CD starts at 0:60:0. The disc has no track 50 and no
// track 9.
TEST_F(DriveTest, MalformedCommandsGetSenseNotData) {
    struct Case {
        const char* name;
        std::vector<uint8_t> cdb;
        size_t buffer;
        uint8_t key, asc, ascq;
    };
    const Case cases[] = {
        {"unknown opcode", {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64, 5, 0x20, 0},
        {"a 10-byte command cut to 6", {0x43, 0, 0, 0, 0, 0}, 64, 5, 0x24, 0},
        {"READ CD past the lead-out", readCd(699, 2), 8 * kSectorBytes, 5, 0x21, 0},
        {"READ CD at a negative LBA", readCd(-1, 1), kSectorBytes, 5, 0x21, 0},
        {"READ CD length overflowing", readCd(10, 0xFFFFFF), kSectorBytes, 5, 0x21, 0},
        {"READ CD into a small buffer", readCd(0, 2), kSectorBytes + 10, 5, 0x24, 0},
        {"READ CD reserved sub-channel", readCd(0, 1, 0, 0xF8, 3), 4096, 5, 0x24, 0},
        {"READ CD reserved C2 field", readCd(0, 1, 0, 0xFE), 4096, 5, 0x24, 0},
        {"READ CD reserved sector type", readCd(0, 1, 7), 4096, 5, 0x24, 0},
        {"READ CD audio from data", readCd(600, 1, 1), 4096, 5, 0x64, 0},
        {"READ CD Mode 1 from audio", readCd(0, 1, 2, 0x10), 4096, 5, 0x64, 0},
        {"READ CD MSF with 60 seconds",
         {0xB9, 0, 0, 0, 60, 0, 0, 61, 0, 0xF8, 0, 0},
         4096,
         5,
         0x24,
         0},
        {"READ(10) of audio", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 4096, 5, 0x64, 0},
        {"READ(12) past the end", {0xA8, 0, 0, 0, 2, 0xBC, 0, 0, 0, 1, 0, 0}, 4096, 5, 0x21, 0},
        {"READ TOC format 3 (PMA)", {0x43, 0, 3, 0, 0, 0, 0, 0x10, 0, 0}, 4096, 5, 0x24, 0},
        {"READ TOC from track 50", {0x43, 0, 0, 0, 0, 0, 50, 0x10, 0, 0}, 4096, 5, 0x24, 0},
        {"MODE SENSE saved values", {0x5A, 0, 0xEA, 0, 0, 0, 0, 0x10, 0, 0}, 4096, 5, 0x39, 0},
        {"MODE SENSE unknown page", {0x5A, 0, 0x05, 0, 0, 0, 0, 0x10, 0, 0}, 4096, 5, 0x24, 0},
        {"INQUIRY unknown page", {0x12, 1, 0x83, 0, 64, 0}, 4096, 5, 0x24, 0},
        {"INQUIRY page without EVPD", {0x12, 0, 0x80, 0, 64, 0}, 4096, 5, 0x24, 0},
        {"ISRC of track 9", {0x42, 0, 0x40, 3, 0, 0, 9, 0, 24, 0}, 4096, 5, 0x24, 0},
        {"sub-channel format 7", {0x42, 0, 0x40, 7, 0, 0, 0, 0, 24, 0}, 4096, 5, 0x24, 0},
        {"track information of track 0", {0x52, 1, 0, 0, 0, 0, 0, 0, 36, 0}, 4096, 5, 0x24, 0},
        {"event status not polled", {0x4A, 0, 0, 0, 0x10, 0, 0, 0, 8, 0}, 4096, 5, 0x24, 0},
        {"SEEK past the end", {0x2B, 0, 0, 0, 2, 0xBC, 0, 0, 0, 0}, 0, 5, 0x21, 0},
    };
    // All cases share one drive, so each round of REQUEST SENSE both checks the sense and clears
    // it before the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply r = run(c.cdb, c.buffer);
        EXPECT_SENSE(r, c.key, c.asc, c.ascq);
        EXPECT_EQ(r.result.transferred, 0u);
        // REQUEST SENSE hands the same sense over once.
        const Reply sense = run({0x03, 0, 0, 0, 18, 0});
        // In the fixed-format reply, byte 2 holds the sense key and byte 12 the ASC.
        ASSERT_EQ(sense.data.size(), 18u);
        EXPECT_EQ(sense.data[2], c.key);
        EXPECT_EQ(sense.data[12], c.asc);
        // The second REQUEST SENSE gets key 0, because pending sense is handed out only once.
        EXPECT_EQ(run({0x03, 0, 0, 0, 18, 0}).data[2], 0);
    }
}

// MODE SELECT(10) with byte 1 = 0x10. The 16-byte list is an 8-byte header whose byte 7 announces
// one 8-byte block descriptor, whose last three bytes give a block length of 0x000930 = 2352.
TEST_F(DriveTest, ModeSelectChecksItsParameterList) {
    const std::vector<uint8_t> header = {0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30};
    std::vector<uint8_t> cdb = {0x55, 0x10, 0, 0, 0, 0, 0, 0, 16, 0};
    // longer than what was sent
    cdb[8] = 40;
    // The CDB claims 40 bytes, but only 16 are sent.
    CommandResult r = drive_->Execute(cdb, {}, header);
    EXPECT_EQ(r.sense.asc, 0x1A);
    // a block length the drive does not have
    cdb[8] = 16;
    std::vector<uint8_t> odd = header;
    // 0x0200 asks for 512-byte blocks.
    odd[14] = 0x02;
    odd[15] = 0x00;
    r = drive_->Execute(cdb, {}, odd);
    EXPECT_EQ(r.sense.asc, 0x26);
    // a page running past the list
    std::vector<uint8_t> page = header;
    // Page 0x2A says 30 bytes follow, but the list ends right after its two header bytes.
    page.insert(page.end(), {0x2A, 30});
    cdb[8] = uint8_t(page.size());
    r = drive_->Execute(cdb, {}, page);
    EXPECT_EQ(r.sense.asc, 0x1A);
    // 2352-byte blocks: READ(10) then returns audio sectors whole
    cdb[8] = 16;
    // Setting 2352-byte blocks changes later READ(10) commands on this drive. Without it, READ(10)
    // of audio is refused with 0x64, as in the malformed cases.
    ASSERT_TRUE(drive_->Execute(cdb, {}, header).good);
    // READ(10) of LBA 10, two blocks, into a buffer of two raw sectors.
    const Reply read = run({0x28, 0, 0, 0, 0, 10, 0, 0, 2, 0}, 2 * kSectorBytes);
    ASSERT_TRUE(read.result.good);
    EXPECT_EQ(read.data, stream(10 * int64_t(kSectorBytes), 2 * kSectorBytes));
}

// The allocation is 0x03FF bytes. Byte 1 bit 1 selects MSF and is clear here.
TEST_F(DriveTest, TocFormatsDescribeTheDisc) {
    // Format 0 in LBA: tracks 1-3 and the lead-out; an allocation of 4 keeps the length.
    Reply r = run({0x43, 0, 0, 0, 0, 0, 0, 0x03, 0xFF, 0});
    ASSERT_TRUE(r.result.good);
    // A 4-byte header plus one 8-byte descriptor each for tracks 1-3 and the lead-out.
    ASSERT_EQ(r.data.size(), 4u + 4 * 8);
    // The length field counts the bytes after itself: 2 + 32.
    EXPECT_EQ(r.data[0] << 8 | r.data[1], 2 + 4 * 8);
    const int32_t starts[] = {0, 375, 600, 700};
    // Track 2 carries pre-emphasis (1); track 3 and the lead-out are data (4).
    const uint8_t controls[] = {0, 1, 4, 4};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* d = &r.data[4 + 8 * size_t(i)];
        EXPECT_EQ(d[1], 0x10 | controls[i]) << i; // ADR 1 above CONTROL
        // The lead-out's track number is 0xAA.
        EXPECT_EQ(d[2], i < 3 ? i + 1 : 0xAA);
        EXPECT_EQ(d[4] << 24 | d[5] << 16 | d[6] << 8 | d[7], starts[i]);
    }
    EXPECT_EQ(run({0x43, 0, 0, 0, 0, 0, 0, 0, 4, 0}).data,
              std::vector<uint8_t>(r.data.begin(), r.data.begin() + 4));
    // Format 0 in MSF from track 2: 375 + 150 frames = 00:07:00.
    r = run({0x43, 2, 0, 0, 0, 0, 2, 0x03, 0xFF, 0});
    // Starting at track 2 leaves track 2, track 3 and the lead-out.
    ASSERT_EQ(r.data.size(), 4u + 3 * 8);
    // Bytes 8-11 hold track 2's address: reserved, minute 0, second 7, frame 0.
    EXPECT_EQ(std::vector<uint8_t>(r.data.begin() + 8, r.data.begin() + 12),
              (std::vector<uint8_t>{0, 0, 7, 0}));
    // Format 2: A0, A1, A2 and one entry a track, in MSF.
    r = run({0x43, 2, 2, 0, 0, 0, 0, 0x03, 0xFF, 0});
    // Full-TOC descriptors are 11 bytes each: points A0, A1 and A2, then three tracks.
    ASSERT_EQ(r.data.size(), 4u + 6 * 11);
    EXPECT_EQ(r.data[4 + 3], 0xA0);
    // Byte 8 of a descriptor is its minute field. For A0 it holds the first track, 1; for A1, at 4
    // + 11, it holds the last track, 3.
    EXPECT_EQ(r.data[4 + 8], 1);
    EXPECT_EQ(r.data[4 + 11 + 8], 3);
    const uint8_t* a2 = &r.data[4 + 22];
    EXPECT_EQ(a2[3], 0xA2);
    // A2 gives the lead-out in MSF, including the 150-frame offset: 850 frames, which is 0:11:25.
    EXPECT_EQ(a2[8] * 4500 + a2[9] * 75 + a2[10], 700 + 150);
    // Format 5: CD-Text packs, each with a good CRC.
    r = run({0x43, 0, 5, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
    ASSERT_GT(r.data.size(), 4u);
    // After the header, the reply holds only whole 18-byte packs.
    ASSERT_EQ((r.data.size() - 4) % 18, 0u);
    for (size_t at = 4; at < r.data.size(); at += 18) {
        // The CRC covers the first 16 bytes of a pack and sits big-endian in its last two.
        const uint16_t crc = SubcodeCrc(std::span(r.data).subspan(at, 16));
        EXPECT_EQ(r.data[at + 16] << 8 | r.data[at + 17], crc);
    }
    // The first pack's type byte is 0x80. Its text starts at byte 8 (4 header bytes + 4 pack
    // header bytes) and holds the album TITLE.
    EXPECT_EQ(r.data[4], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r.data[8]), 4), "Disc");
}

// READ SUB-CHANNEL with byte 2 = 0x40. Byte 3 selects format 2 (catalog), 3 (ISRC of the track in
// byte 6) or 1 (current position).
TEST_F(DriveTest, SubChannelReportsMcnIsrcAndPosition) {
    Reply r = run({0x42, 0, 0x40, 2, 0, 0, 0, 0, 24, 0});
    ASSERT_TRUE(r.result.good);
    // Bit 7 of byte 8 marks the catalog as valid; the 13 digits follow it.
    EXPECT_EQ(r.data[8], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r.data[9]), 13), "1234567890123");
    r = run({0x42, 0, 0x40, 3, 0, 0, 2, 0, 24, 0});
    EXPECT_EQ(r.data[5], 0x11); // ADR 1 above CONTROL: pre-emphasis
    EXPECT_EQ(r.data[8], 0x80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r.data[9]), 12), "USXYZ2400002");
    r = run({0x42, 0, 0x40, 3, 0, 0, 1, 0, 24, 0});
    EXPECT_EQ(r.data[8], 0x00); // track 1 has none
    // The position reports the last sector read, so a READ CD at 380 sets it first.
    ASSERT_TRUE(run(readCd(380, 1), kSectorBytes).result.good);
    r = run({0x42, 0, 0x40, 1, 0, 0, 0, 0, 16, 0});
    // The reply shows track 2, index 1, since 380 is past track 2's start at 375.
    EXPECT_EQ(r.data[6], 2);
    EXPECT_EQ(r.data[7], 1);
    // Bytes 8-11 hold the absolute LBA, and only the low two bytes are tested. Bytes 12-15 hold
    // the track-relative LBA: 380 - 375 = 5.
    EXPECT_EQ(r.data[10] << 8 | r.data[11], 380);
    EXPECT_EQ(r.data[15], 5);
}

TEST_F(DriveTest, ReadCdReturnsTheImageWithQSubChannel) {
    // Two sectors of the pregap and the start of track 2, with formatted Q.
    const Reply r = run(readCd(373, 3, 1, 0x10, 2), 3 * (kSectorBytes + 16));
    ASSERT_TRUE(r.result.good);
    ASSERT_EQ(r.data.size(), 3 * (kSectorBytes + 16));
    for (int i = 0; i < 3; ++i) {
        const int32_t lba = 373 + i;
        const uint8_t* sector = &r.data[size_t(i) * (kSectorBytes + 16)];
        EXPECT_EQ(std::vector<uint8_t>(sector, sector + kSectorBytes),
                  stream(int64_t(lba) * kSectorBytes, kSectorBytes));
        const uint8_t* q = sector + kSectorBytes;
        // Byte 0 is ADR 1 with CONTROL 1 for pre-emphasis; byte 1 is track 2.
        EXPECT_EQ(q[0], 0x11);
        EXPECT_EQ(q[1], 0x02);
        // The index is 0 in the pregap and 1 from the track's start.
        EXPECT_EQ(q[2], lba < 375 ? 0 : 1);
        EXPECT_EQ(q[5], lba < 375 ? 375 - lba : lba - 375); // counts down in the pregap
        // Absolute time adds 150 frames. For LBA 373 that is 523, and 523 % 75 = 73, written in
        // BCD as 0x73.
        const int32_t abs = lba + 150;
        EXPECT_EQ(q[9], ((abs % 75) / 10) << 4 | (abs % 75) % 10);
        // The CRC covers the first 10 bytes and is stored big-endian.
        EXPECT_EQ(q[10] << 8 | q[11], SubcodeCrc(std::span(q, 10)));
    }
    // Raw P-W: P set in the pause, Q's bits in bit 6.
    const Reply raw = run(readCd(374, 1, 0, 0x10, 1), kSectorBytes + 96);
    ASSERT_TRUE(raw.result.good);
    // P is bit 7 of each raw byte.
    EXPECT_EQ(raw.data[kSectorBytes] & 0x80, 0x80);
    uint8_t first = 0;
    for (int b = 0; b < 8; ++b)
        first = uint8_t(first << 1 | (raw.data[kSectorBytes + size_t(b)] >> 6 & 1));
    EXPECT_EQ(first, 0x11);
    // Mode 1 user data is bytes 16-2063 of the raw sector.
    const Reply data = run({0x28, 0, 0, 0, 0x02, 0x58, 0, 0, 1, 0}, 2048);
    ASSERT_TRUE(data.result.good);
    const auto rawData = stream(600 * int64_t(kSectorBytes), kSectorBytes);
    EXPECT_EQ(data.data, std::vector<uint8_t>(rawData.begin() + 16, rawData.begin() + 2064));
}

TEST_F(DriveTest, NoDiscAndTrayAnswerAsADriveDoes) {
    // A null image means the tray is empty.
    drive_ = std::make_unique<EmulatedDrive>(DriveConfig{}, nullptr);
    EXPECT_SENSE(run({0, 0, 0, 0, 0, 0}), 2, 0x3A, 0);
    EXPECT_SENSE(run({0x43, 0, 0, 0, 0, 0, 0, 0x10, 0, 0}), 2, 0x3A, 0);
    EXPECT_SENSE(run(readCd(0, 1)), 2, 0x3A, 0);
    // INQUIRY is answered even without a disc.
    EXPECT_TRUE(run({0x12, 0, 0, 0, 36, 0}).result.good);
    const Reply sense = run({0x03, 0, 0, 0, 18, 0});
    // After the successful INQUIRY, REQUEST SENSE still reports no medium.
    EXPECT_EQ(sense.data[12], 0x3A);
}

// Command 0x1E with byte 4 = 1 prevents removal, and with 0 allows it. START STOP UNIT with 0x02
// ejects and with 0x03 loads.
TEST_F(DriveTest, EjectRespectsTheLockAndLoadBringsTheDiscBack) {
    ASSERT_TRUE(run({0x1E, 0, 0, 0, 1, 0}).result.good);
    // An eject under prevention is refused, and the disc stays, as the next TEST UNIT READY shows.
    EXPECT_SENSE(run({0x1B, 0, 0, 0, 0x02, 0}), 5, 0x53, 0x02);
    EXPECT_TRUE(run({0, 0, 0, 0, 0, 0}).result.good);
    ASSERT_TRUE(run({0x1E, 0, 0, 0, 0, 0}).result.good);
    ASSERT_TRUE(run({0x1B, 0, 0, 0, 0x02, 0}).result.good);
    // With the tray open, the ASCQ is 02, not the 00 of an empty tray.
    EXPECT_SENSE(run({0, 0, 0, 0, 0, 0}), 2, 0x3A, 0x02);
    ASSERT_TRUE(run({0x1B, 0, 0, 0, 0x03, 0}).result.good);
    EXPECT_TRUE(run({0, 0, 0, 0, 0, 0}).result.good);
    // The eject and load set the media-changed flag, and taking the flag clears it, so the second
    // take is false.
    EXPECT_TRUE(drive_->TakeMediaChanged());
    EXPECT_FALSE(drive_->TakeMediaChanged());
}

TEST_F(DriveTest, CapabilitiesPageCarriesTheSpeeds) {
    // MODE SENSE(10) with byte 1 = 0x08 returns no block descriptor, so page 0x2A starts right
    // after the 8-byte header. Its bytes 8-9 give the maximum read speed and bytes 14-15 the
    // current one, in kB/s.
    auto speeds = [&] {
        const Reply r = run({0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0});
        EXPECT_TRUE(r.result.good);
        const uint8_t* p = &r.data[8];
        EXPECT_EQ(p[0], 0x2A);
        return std::pair(p[8] << 8 | p[9], p[14] << 8 | p[15]);
    };
    // 40 × 176.4 kB/s = 7056.
    EXPECT_EQ(speeds(), std::pair(7056, 7056)); // 40x
    // SET CD SPEED with a read speed of 0x02C1 = 705 kB/s, which is 4 × 176.4 rounded down.
    ASSERT_TRUE(run({0xBB, 0, 0x02, 0xC1, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).result.good);
    EXPECT_EQ(speeds(), std::pair(7056, 705)); // 4x
    // 0xFFFF asks for the fastest speed, which brings the current speed back to 7056.
    ASSERT_TRUE(run({0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}).result.good);
    EXPECT_EQ(speeds().second, 7056);
}

class FaultyDrive : public DriveTest {
protected:
    // The flaky ranges are appended to the same unreadable vector with their counts. LBAs 10-11
    // and 50 always fail, 20 fails twice, 30 and 31 fail once each, and 40 is unstable.
    static DriveConfig faults() {
        DriveConfig c;
        std::string error;
        EXPECT_TRUE(ParseLbaRanges("10-11,50", false, c.unreadable, &error));
        EXPECT_TRUE(ParseLbaRanges("20:2,30-31:1", true, c.unreadable, &error));
        EXPECT_TRUE(ParseLbaRanges("40", false, c.unstable, &error));
        c.failedReadsFile = countFile();
        return c;
    }
    // The file is named by process id inside gtest's temporary directory.
    static std::string countFile() {
        return ::testing::TempDir() + "failed_reads_" + std::to_string(getpid());
    }
    // Counts are added to whatever the file already holds, so the file is removed here and each
    // test counts from nothing.
    FaultyDrive() : DriveTest(faults()) { std::remove(countFile().c_str()); }
    // Returns the first line of the count file, or an empty string when the file is missing.
    static std::string counted() {
        std::ifstream f(countFile());
        std::string s;
        std::getline(f, s);
        return s;
    }
};

TEST_F(FaultyDrive, UnreadableSectorsFailEveryTimeAtTheFirstBadOne) {
    for (int i = 0; i < 3; ++i) {
        // LBAs 5-14 include 10, so the command fails there and reports 10 in the information
        // field.
        const Reply r = run(readCd(5, 10), 10 * kSectorBytes);
        EXPECT_SENSE(r, 3, 0x11, 0x05);
        EXPECT_EQ(r.result.sense.information, 10);
        // 0xF0 is fixed-format current sense (0x70) with the VALID bit set.
        EXPECT_EQ(SenseBytes(r.result.sense)[0], 0xF0); // information valid
    }
    // LBAs 0-9 and 12-19 stop short of every fault, including 20.
    EXPECT_TRUE(run(readCd(0, 10), 10 * kSectorBytes).result.good);
    EXPECT_TRUE(run(readCd(12, 8), 8 * kSectorBytes).result.good);
    // Only the three failed commands are counted, both in memory and in the file.
    EXPECT_EQ(drive_->FailedReads(), 3u);
    EXPECT_EQ(counted(), "3");
}

TEST_F(FaultyDrive, FlakySectorsReadAfterTheirFailures) {
    // 20 fails twice, then reads the image's bytes.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(run(readCd(18, 4), 4 * kSectorBytes).result.sense.information, 20);
    // LBAs 18-21 include 20. After its two failures, the same command returns the reference bytes.
    const Reply good = run(readCd(18, 4), 4 * kSectorBytes);
    ASSERT_TRUE(good.result.good);
    EXPECT_EQ(good.data, stream(18 * int64_t(kSectorBytes), 4 * kSectorBytes));
    // 30 and 31 each fail once, one after the other.
    EXPECT_EQ(run(readCd(30, 2), 2 * kSectorBytes).result.sense.information, 30);
    EXPECT_EQ(run(readCd(30, 2), 2 * kSectorBytes).result.sense.information, 31);
    EXPECT_TRUE(run(readCd(30, 2), 2 * kSectorBytes).result.good);
    // Two failures at 20 plus one each at 30 and 31 make 4.
    EXPECT_EQ(counted(), "4");
}

TEST_F(FaultyDrive, UnstableSectorsReadDifferentlyEachTimeWithoutError) {
    const auto truth = stream(40 * int64_t(kSectorBytes), kSectorBytes);
    std::vector<std::vector<uint8_t>> seen;
    for (int i = 0; i < 4; ++i) {
        const Reply r = run(readCd(40, 1), kSectorBytes);
        ASSERT_TRUE(r.result.good);
        // Each of the four reads succeeds, yet differs from the image and from every earlier read.
        EXPECT_NE(r.data, truth);
        for (const auto& before : seen)
            EXPECT_NE(r.data, before);
        seen.push_back(r.data);
    }
    // LBA 41, next to the unstable sector, reads as in the image.
    EXPECT_EQ(run(readCd(41, 1), kSectorBytes).data,
              stream(41 * int64_t(kSectorBytes), kSectorBytes));
    // Unstable reads are not counted as failures.
    EXPECT_EQ(drive_->FailedReads(), 0u);
}

TEST_F(DriveTest, ReadOffsetShiftsAudioBySamplesWithSilenceBeyondTheDisc) {
    // Offsets are in samples of 4 bytes, so a read at lba returns the reference stream from lba ×
    // kSectorBytes − 4 × offset. An offset of 588 moves 2352 bytes earlier, and -1000 reads 4000
    // bytes later.
    for (const int32_t offset : {0, 30, -30, 588, -1000}) {
        SCOPED_TRACE(offset);
        DriveConfig c;
        c.offsetSamples = offset;
        EmulatedDrive shifted(c, layDisc(kDiscCue, {700 * uint64_t(kSectorBytes)}));
        // LBA 598 reads the last two audio sectors before track 3 at 600.
        for (const int32_t lba : {0, 100, 598}) {
            std::vector<uint8_t> data(2 * kSectorBytes);
            const CommandResult r = shifted.Execute(readCd(lba, 2), data, {});
            ASSERT_TRUE(r.good);
            EXPECT_EQ(data, stream(int64_t(lba) * kSectorBytes - offset * 4, 2 * kSectorBytes))
                << lba;
        }
    }
    DriveConfig c;
    c.offsetSamples = 30;
    EmulatedDrive shifted(c, layDisc(kDiscCue, {700 * uint64_t(kSectorBytes)}));
    std::vector<uint8_t> first(kSectorBytes);
    ASSERT_TRUE(shifted.Execute(readCd(0, 1), first, {}).good);
    // An offset of 30 puts 30 × 4 = 120 bytes from before LBA 0 at the front of the first sector,
    // and those bytes come back as zeros.
    EXPECT_TRUE(std::all_of(first.begin(), first.begin() + 120, [](uint8_t b) { return !b; }));
    EXPECT_FALSE(std::all_of(first.begin() + 120, first.end(), [](uint8_t b) { return !b; }));
}

// ---- the ioctls ----

TEST_F(DriveTest, SgIoReportsSenseResidAndRefusesBadHeaders) {
    // READ TOC from track 50, which the disc lacks, with 64 bytes of allocation.
    uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, 50, 0, 64, 0};
    uint8_t data[64];
    uint8_t sense[32] = {};
    sg_io_hdr_t h{};
    h.interface_id = 'S';
    h.dxfer_direction = SG_DXFER_FROM_DEV;
    h.cmd_len = sizeof cdb;
    h.cmdp = cdb;
    h.dxferp = data;
    h.dxfer_len = sizeof data;
    h.sbp = sense;
    // At most 8 sense bytes may be written.
    h.mx_sb_len = 8;
    IoctlOutcome r = HandleIoctl(*drive_, SG_IO, &h);
    // The ioctl itself succeeds. The failure shows in status 0x02 (check condition) and
    // driver_status 0x08 (driver sense).
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(h.status, 0x02);
    EXPECT_EQ(h.driver_status, 0x08);
    // The sense is cut to mx_sb_len.
    EXPECT_EQ(h.sb_len_wr, 8);
    EXPECT_EQ(sense[2], 0x05);
    EXPECT_EQ(sense[12], 0); // beyond mx_sb_len: untouched
    // From track 1 the command succeeds with 4 + 4 × 8 = 36 bytes, so resid is 28.
    cdb[6] = 1;
    r = HandleIoctl(*drive_, SG_IO, &h);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.resid, 64 - (4 + 4 * 8));
    // Scatter-gather into two pieces.
    uint8_t a[10], b[54];
    // The 36 bytes are split: 10 go into a and the remaining 26 into the start of b. Both are
    // compared with the previous reply still in data.
    sg_iovec_t vec[2] = {{a, sizeof a}, {b, sizeof b}};
    h.iovec_count = 2;
    h.dxferp = vec;
    r = HandleIoctl(*drive_, SG_IO, &h);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(std::memcmp(a, data, sizeof a), 0);
    EXPECT_EQ(std::memcmp(b, data + sizeof a, 36 - sizeof a), 0);
    h.iovec_count = 0;
    h.dxferp = data;
    // Only interface 'S' is accepted.
    h.interface_id = 'Q';
    EXPECT_EQ(HandleIoctl(*drive_, SG_IO, &h).error, ENOSYS);
    h.interface_id = 'S';
    // 17 is longer than any CDB accepted here.
    h.cmd_len = 17;
    EXPECT_EQ(HandleIoctl(*drive_, SG_IO, &h).error, EINVAL);
    h.cmd_len = 10;
    h.cmdp = nullptr;
    EXPECT_EQ(HandleIoctl(*drive_, SG_IO, &h).error, EFAULT);
    EXPECT_EQ(HandleIoctl(*drive_, SG_IO, nullptr).error, EFAULT);
}

TEST_F(DriveTest, SendPacketFailureGivesErrnoAndSense) {
    cdrom_generic_command c{};
    request_sense sense{};
    uint8_t buffer[kSectorBytes];
    // LBA 700 is the lead-out, so the read fails.
    const auto cdb = readCd(700, 1);
    std::copy(cdb.begin(), cdb.end(), c.cmd);
    c.buffer = buffer;
    c.buflen = sizeof buffer;
    c.sense = &sense;
    c.data_direction = CGC_DATA_READ;
    // Unlike SG_IO, a failing command makes this ioctl fail with -1 and an errno. The sense is
    // copied into the caller's request_sense.
    const IoctlOutcome r = HandleIoctl(*drive_, CDROM_SEND_PACKET, &c);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.error, EOPNOTSUPP);
    EXPECT_EQ(sense.sense_key, 5);
    EXPECT_EQ(sense.asc, 0x21);
}

TEST_F(DriveTest, ClassicIoctlsAnswerFromTheSameDisc) {
    cdrom_tochdr hdr{};
    ASSERT_EQ(HandleIoctl(*drive_, CDROMREADTOCHDR, &hdr).result, 0);
    // Tracks 1 to 3.
    EXPECT_EQ(hdr.cdth_trk0, 1);
    EXPECT_EQ(hdr.cdth_trk1, 3);
    cdrom_tocentry e{};
    e.cdte_track = 2;
    e.cdte_format = CDROM_MSF;
    ASSERT_EQ(HandleIoctl(*drive_, CDROMREADTOCENTRY, &e).result, 0);
    // 375 + 150 = 525 frames, which is 7 seconds; control 1 marks pre-emphasis.
    EXPECT_EQ(e.cdte_addr.msf.second, 7);
    EXPECT_EQ(e.cdte_ctrl, 1);
    e.cdte_track = CDROM_LEADOUT;
    e.cdte_format = CDROM_LBA;
    ASSERT_EQ(HandleIoctl(*drive_, CDROMREADTOCENTRY, &e).result, 0);
    // In LBA form the lead-out is 700.
    EXPECT_EQ(e.cdte_addr.lba, 700);
    e.cdte_track = 9;
    // Track 9 does not exist, which gives EIO; format 7 is neither MSF nor LBA, which gives
    // EINVAL.
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADTOCENTRY, &e).error, EIO);
    e.cdte_format = 7;
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADTOCENTRY, &e).error, EINVAL);
    // Audio tracks plus a data track make a mixed disc; this ioctl takes no argument.
    EXPECT_EQ(HandleIoctl(*drive_, CDROM_DISC_STATUS, nullptr).result, CDS_MIXED);
    cdrom_mcn mcn{};
    ASSERT_EQ(HandleIoctl(*drive_, CDROM_GET_MCN, &mcn).result, 0);
    // The catalog comes back NUL-terminated.
    EXPECT_STREQ(reinterpret_cast<char*>(mcn.medium_catalog_number), "1234567890123");

    std::vector<uint8_t> audio(3 * kSectorBytes);
    cdrom_read_audio ra{};
    ra.addr.lba = 100;
    ra.addr_format = CDROM_LBA;
    ra.nframes = 3;
    ra.buf = audio.data();
    ASSERT_EQ(HandleIoctl(*drive_, CDROMREADAUDIO, &ra).result, 0);
    // Three frames from LBA 100 match the reference.
    EXPECT_EQ(audio, stream(100 * int64_t(kSectorBytes), 3 * kSectorBytes));
    ra.nframes = 76;
    // 76 frames are refused as a bad argument.
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADAUDIO, &ra).error, EINVAL);
    ra.nframes = 1;
    ra.addr.lba = 650;
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADAUDIO, &ra).error, EIO); // a data sector
    ra.addr.lba = -5;
    // A negative LBA gets EINVAL, not the EIO of a data sector.
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADAUDIO, &ra).error, EINVAL);

    // The slot is passed as the argument value itself, not through a pointer.
    EXPECT_EQ(
        HandleIoctl(*drive_, CDROM_DRIVE_STATUS, reinterpret_cast<void*>(CDSL_CURRENT)).result,
        CDS_DISC_OK);
    ASSERT_EQ(HandleIoctl(*drive_, CDROM_LOCKDOOR, reinterpret_cast<void*>(1)).result, 0);
    // The door is locked through the ioctl, and CDROMEJECT still returns 0, leaving the tray open.
    ASSERT_EQ(HandleIoctl(*drive_, CDROMEJECT, nullptr).result, 0);
    EXPECT_EQ(
        HandleIoctl(*drive_, CDROM_DRIVE_STATUS, reinterpret_cast<void*>(CDSL_CURRENT)).result,
        CDS_TRAY_OPEN);
    // With the tray open, TOC ioctls fail with ENOMEDIUM.
    EXPECT_EQ(HandleIoctl(*drive_, CDROMREADTOCHDR, &hdr).error, ENOMEDIUM);
    EXPECT_EQ(HandleIoctl(*drive_, CDROM_MEDIA_CHANGED, nullptr).result, 1);
    // Unknown request numbers get ENOTTY.
    EXPECT_EQ(HandleIoctl(*drive_, 0x1234, nullptr).error, ENOTTY);
}

// ---- the environment ----

TEST(DriveConfig, RefusesMalformedValuesByName) {
    // Each case breaks one variable on top of a valid device and image, and the error must begin
    // with that variable's name. 450000 is 100 × 60 × 75 sectors; 5881 is one past the offset
    // bound.
    const std::map<std::string, std::pair<const char*, const char*>> cases = {
        {"relative device", {"VEXCORD_EMU_DEVICE", "dev/sr7"}},
        {"offset not a number", {"VEXCORD_EMU_OFFSET", "12x"}},
        {"offset too large", {"VEXCORD_EMU_OFFSET", "5881"}},
        {"range backwards", {"VEXCORD_EMU_UNREADABLE", "20-10"}},
        {"LBA past 100 minutes", {"VEXCORD_EMU_UNREADABLE", "450000"}},
        {"count on an unreadable LBA", {"VEXCORD_EMU_UNREADABLE", "5:2"}},
        {"flaky without a count", {"VEXCORD_EMU_FLAKY", "5"}},
        {"flaky count zero", {"VEXCORD_EMU_FLAKY", "5:0"}},
        {"negative LBA", {"VEXCORD_EMU_UNSTABLE", "-3"}},
        {"speed zero", {"VEXCORD_EMU_MAX_SPEED", "0"}},
        {"delay too long", {"VEXCORD_EMU_DELAY_MS", "10001"}},
        {"no disc not a flag", {"VEXCORD_EMU_NO_DISC", "yes"}},
    };
    for (const auto& [name, setting] : cases) {
        SCOPED_TRACE(name);
        std::map<std::string, std::string> env = {{"VEXCORD_EMU_DEVICE", "/tmp/sr7"},
                                                  {"VEXCORD_EMU_IMAGE", "/tmp/d.cue"}};
        // Replaces the valid value or adds the variable.
        env[setting.first] = setting.second;
        DriveConfig c;
        std::string error;
        EXPECT_FALSE(ReadDriveConfig(
            [&](const char* n) { return env.count(n) ? env[n].c_str() : nullptr; }, c, &error));
        // rfind at position 0 checks that the message starts with the name.
        EXPECT_EQ(error.rfind(setting.first, 0), 0u) << error;
    }
    // Builds kMaxFaultRanges + 1 single LBAs, 0 through kMaxFaultRanges, each followed by a comma,
    // the last included.
    std::string many;
    for (int i = 0; i <= int(kMaxFaultRanges); ++i)
        many += std::to_string(i) + ",";
    std::vector<LbaRange> ranges;
    std::string error;
    EXPECT_FALSE(ParseLbaRanges(many, false, ranges, &error));
}

TEST(DriveConfig, ReadsEveryVariable) {
    // Every variable is set at once with a valid value, except VEXCORD_EMU_NO_DISC, which stays
    // unset.
    const std::map<std::string, std::string> env = {
        {"VEXCORD_EMU_DEVICE", "/tmp/x/sr7"},   {"VEXCORD_EMU_IMAGE", "/tmp/d.cue"},
        {"VEXCORD_EMU_UNREADABLE", "5,7-9"},    {"VEXCORD_EMU_FLAKY", "100-101:3"},
        {"VEXCORD_EMU_UNSTABLE", "200"},        {"VEXCORD_EMU_OFFSET", "+667"},
        {"VEXCORD_EMU_DELAY_MS", "12"},         {"VEXCORD_EMU_MAX_SPEED", "24"},
        {"VEXCORD_EMU_FAILED_READS", "/tmp/f"}, {"VEXCORD_EMU_LOG", "/tmp/l"}};
    DriveConfig c;
    std::string error;
    ASSERT_TRUE(ReadDriveConfig(
        [&](const char* n) { return env.count(n) ? env.at(n).c_str() : nullptr; }, c, &error))
        << error;
    EXPECT_FALSE(c.noDisc);
    // Two unreadable entries (5 and 7-9), then the flaky range appended after them.
    ASSERT_EQ(c.unreadable.size(), 3u);
    EXPECT_EQ(c.unreadable[1].first, 7);
    EXPECT_EQ(c.unreadable[1].last, 9);
    // Unreadable ranges fail every time (-1), while the flaky range keeps its count of 3.
    EXPECT_EQ(c.unreadable[1].failures, -1);
    EXPECT_EQ(c.unreadable[2].failures, 3);
    EXPECT_EQ(c.unstable[0].first, 200);
    // A leading plus sign is accepted.
    EXPECT_EQ(c.offsetSamples, 667);
    EXPECT_EQ(c.delayMs, 12u);
    EXPECT_EQ(c.maxSpeed, 24u);
    EXPECT_EQ(c.failedReadsFile, "/tmp/f");
    EXPECT_EQ(c.logFile, "/tmp/l");
}

} // namespace
