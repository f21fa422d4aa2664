// The track checksums against an independent implementation (the accuraterip-checksum
// program of the whipper package), run on WAV files of synthetic discs.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "cd/reader_fixture.h"
#include "cd_image/cue_image.h"
#include "cd_image/hard_discs.h"
#include "convert/convert_fixture.h"
#include "metadata/accuraterip_checksum.h"
#include "support/temp_home.h"

namespace vx {
namespace {

using image::ImageDisc;
using image::ImageTrack;

// Wraps interleaved samples as a track; every other field keeps its default.
ImageTrack trackOf(std::vector<int16_t> samples) {
    ImageTrack t;
    t.samples = std::move(samples);
    return t;
}

// Full scale both ways, digital silence, ±1 dither, and short first and last tracks.
std::vector<image::HardDisc> edgeDiscs() {
    // Every 97th sample is forced to full scale, alternating 32767 and -32768 by (i / 97) % 2.
    std::vector<int16_t> full = test::MusicSamples(520, 21, 32767);
    for (size_t i = 0; i < full.size(); i += 97)
        full[i] = (i / 97) % 2 ? int16_t(32767) : int16_t(-32768);
    std::vector<int16_t> dither(size_t(480) * 588 * 2);
    uint32_t state = 7;
    for (auto& s : dither) {
        // A linear congruential step. Its top two bits (0 to 3), taken mod 3 and less 1, give -1,
        // 0 or 1, with -1 drawn for both 0 and 3.
        state = state * 1664525u + 1013904223u;
        s = int16_t(int32_t(state >> 30) % 3 - 1);
    }
    std::vector<int16_t> extremes(size_t(300) * 588 * 2);
    for (size_t i = 0; i < extremes.size(); ++i)
        extremes[i] = (i / 2) % 3 == 0 ? int16_t(-32768) : int16_t(32767);

    ImageDisc d1;
    d1.tracks = {trackOf(full), trackOf(std::vector<int16_t>(size_t(460) * 588 * 2, 0)),
                 trackOf(dither), trackOf(extremes)};
    ImageDisc d2;
    // 12 and 10 sectors give a first and a last track only a few sectors long.
    d2.tracks = {trackOf(test::MusicSamples(12, 3)), trackOf(test::MusicSamples(470, 4)),
                 trackOf(test::MusicSamples(10, 5))};
    return {{"full scale, silence, dither, extremes", d1}, {"short first and last", d2}};
}

// Runs the reference program with the version flag, the WAV, the track number and the track count;
// these are the same number and count from which the first and last flags below are taken. Returns
// 0 when RunTool fails, otherwise the hex number printed.
uint32_t referenceChecksum(const QString& wav, int number, int count, bool v2) {
    QByteArray out;
    const QString version = v2 ? QStringLiteral("--accuraterip-v2") : "--accuraterip-v1";
    if (!test::RunTool("accuraterip-checksum",
                       {version, wav, QString::number(number), QString::number(count)}, &out))
        return 0;
    bool ok = false;
    const uint32_t v = out.trimmed().toUInt(&ok, 16);
    EXPECT_TRUE(ok) << "accuraterip-checksum printed " << out.toStdString();
    return v;
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return s;
}

TEST(AccurateRipChecksum, EveryTrackOfSeveralDiscsEqualsTheReferenceProgram) {
    std::vector<image::HardDisc> discs = image::HardDiscs();
    for (auto& d : edgeDiscs())
        discs.push_back(std::move(d));
    const QString folder = test::MakeTempFolder(QStringLiteral("ar"));
    for (const image::HardDisc& disc : discs) {
        const int count = int(disc.disc.tracks.size());
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(std::string(disc.name) + ", track " + std::to_string(n) + " of " +
                         std::to_string(count));
            // The WAV is written from the same bytes that ComputeArTrackSums reads, so both sides
            // see the same audio.
            const std::vector<uint8_t> bytes = image::TrackBytes(disc.disc.tracks[size_t(n - 1)]);
            const QString wav = folder + QStringLiteral("t%1.wav").arg(n);
            test::WriteWav(wav, samplesOf(bytes));
            const ArTrackSums sums = ComputeArTrackSums(bytes, n == 1, n == count);
            EXPECT_EQ(sums.v1, referenceChecksum(wav, n, count, false));
            EXPECT_EQ(sums.v2, referenceChecksum(wav, n, count, true));
        }
    }
}

// The rip hands over blocks of any size, also ones that end inside a sample.
TEST(AccurateRipChecksum, BlocksOfAnySizeGiveTheSameSums) {
    const std::vector<uint8_t> bytes =
        image::TrackBytes(trackOf(test::MusicSamples(470, 9, 32000)));
    for (const bool first : {false, true}) {
        for (const bool last : {false, true}) {
            const ArTrackSums whole = ComputeArTrackSums(bytes, first, last);
            // Blocks of 1 and 3 bytes split samples midway; 2352 * 26 + 5 is whole sectors plus a
            // five-byte remainder.
            for (const size_t block : {size_t(1), size_t(3), size_t(2352), size_t(2352 * 26 + 5)}) {
                // The count is in stereo frames of 4 bytes.
                ArTrackChecksum sum(bytes.size() / 4, first, last);
                for (size_t at = 0; at < bytes.size(); at += block)
                    sum.Add(std::span(bytes).subspan(at, std::min(block, bytes.size() - at)));
                ASSERT_TRUE(sum.Complete());
                const ArTrackSums streamed = sum.Result();
                EXPECT_EQ(streamed.v1, whole.v1) << block;
                EXPECT_EQ(streamed.v2, whole.v2) << block;
                EXPECT_EQ(streamed.frame450, whole.frame450) << block;
            }
        }
    }
}

TEST(AccurateRipChecksum, BytesPastTheTrackAreNotCountedAndAShortFeedIsIncomplete) {
    const std::vector<uint8_t> bytes = image::TrackBytes(trackOf(test::MusicSamples(20, 2)));
    std::vector<uint8_t> longer = bytes;
    // One extra sector of 0x55 bytes past the declared end.
    longer.resize(bytes.size() + 2352, 0x55);
    ArTrackChecksum sum(bytes.size() / 4, true, true);
    sum.Add(longer);
    EXPECT_TRUE(sum.Complete());
    EXPECT_EQ(sum.Result().v2, ComputeArTrackSums(bytes, true, true).v2);

    ArTrackChecksum part(bytes.size() / 4, false, false);
    // Dropping the last 4 bytes leaves exactly one frame missing, as SamplesSeen shows.
    part.Add(std::span(bytes).first(bytes.size() - 4));
    EXPECT_FALSE(part.Complete());
    EXPECT_EQ(part.SamplesSeen(), bytes.size() / 4 - 1);
}

// Sector 450 alone is a middle track of one sector to the reference program, whose v1
// sum then is the frame-450 checksum.
TEST(AccurateRipChecksum, Frame450IsTheChecksumOfSector450AsTheReferenceComputesIt) {
    const std::vector<int16_t> samples = test::MusicSamples(480, 13, 32767);
    const std::vector<uint8_t> bytes = image::TrackBytes(trackOf(samples));
    const ArTrackSums sums = ComputeArTrackSums(bytes, true, false);
    const QString folder = test::MakeTempFolder(QStringLiteral("f450"));
    for (const int32_t shift : {0, 1, -1, 37, -588, 2940, -2940}) {
        SCOPED_TRACE(shift);
        // from counts int16 samples, (450 * 588 + shift) frames times 2 channels; the byte offset
        // below is twice that.
        const size_t from = size_t(450 * 588 + shift) * 2;
        const QString wav = folder + QStringLiteral("s.wav");
        test::WriteWav(wav, std::vector<int16_t>(samples.begin() + long(from),
                                                 samples.begin() + long(from + 588 * 2)));
        ASSERT_TRUE(sums.Frame450At(shift).has_value());
        // Number 2 of 3 makes the one-sector WAV a middle track.
        EXPECT_EQ(*sums.Frame450At(shift), referenceChecksum(wav, 2, 3, false));
        // The same sector's checksum taken alone, as the offset search takes it.
        EXPECT_EQ(ArSectorChecksum(std::span(bytes).subspan(from * 2, 588 * 4)),
                  *sums.Frame450At(shift));
    }
    // Shifts inside the range have a value, as ±2940 above shows; one beyond it has none.
    EXPECT_FALSE(sums.Frame450At(kArDefaultShiftRange + 1).has_value());
}

TEST(AccurateRipChecksum, ATrackThatEndsBeforeSector450HasNoFrame450) {
    const std::vector<uint8_t> bytes = image::TrackBytes(trackOf(test::MusicSamples(450, 1)));
    // 450 sectors run from 0 to 449, so there is no sector 450.
    EXPECT_FALSE(ComputeArTrackSums(bytes, false, false).Frame450().has_value());
    const std::vector<uint8_t> just = image::TrackBytes(trackOf(test::MusicSamples(451, 1)));
    const ArTrackSums sums = ComputeArTrackSums(just, false, false);
    EXPECT_TRUE(sums.Frame450().has_value());
    // 451 sectors end with sector 450, leaving no sample after it for a shift of 1.
    EXPECT_FALSE(sums.Frame450At(1).has_value()); // would reach past the track's end
}

} // namespace
} // namespace vx
