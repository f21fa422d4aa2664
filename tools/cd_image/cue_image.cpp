/*
 * Writes a BIN/CUE image. The .bin gets each track's pregap silence and then its bytes in order,
 * while the cue sheet text is built alongside, with INDEX positions counted in 2352-byte sectors.
 * TrackSectors and TrackBytes give a track's length and contents from INDEX 01, so tests can
 * compare them with what a reader returns. Text fields pass through quoted, which turns UTF-8 into
 * Latin-1 and replaces double quotes.
 */
#include "cue_image.h"

#include <cstdio>
#include <memory>

namespace vx::image {

namespace {

constexpr uint32_t kSectorBytes = 2352;

// ASCII is copied as it is. A two-byte sequence is decoded and kept if below 0x100, so C3 A9
// becomes 0xE9; otherwise it becomes '?'. Any other lead byte gives a single '?' and skips the
// continuation bytes after it.
std::string toLatin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            out += char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const uint32_t cp = ((c & 0x1F) << 6) | (uint8_t(utf8[i + 1]) & 0x3F);
            out += cp < 0x100 ? char(cp) : '?';
            ++i;
        } else {
            out += '?';
            while (i + 1 < utf8.size() && (uint8_t(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

// Inner double quotes become single quotes, so no field can end its quoted string early.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : toLatin1(text))
        out += c == '"' ? '\'' : c;
    return out + "\"";
}

// 75 frames make a second and 4500 a minute: 150 sectors gives "00:02:00".
std::string msf(uint32_t frames) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", frames / 4500, frames / 75 % 60, frames % 75);
    return buf;
}

// Used as the deleter, so both files are closed on every return path.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

} // namespace

// An audio track is its sample bytes rounded up to whole sectors: 1177 samples are 2354 bytes,
// which is 2 sectors.
uint32_t TrackSectors(const ImageTrack& track) {
    if (track.data)
        return track.dataSectors;
    const size_t bytes = track.samples.size() * 2;
    return uint32_t((bytes + kSectorBytes - 1) / kSectorBytes);
}

// The buffer starts zeroed at whole-sector size, so a short audio track ends in silence. Samples
// are stored low byte first, and data bytes follow i * 7 plus the sector index.
std::vector<uint8_t> TrackBytes(const ImageTrack& track) {
    std::vector<uint8_t> bytes(size_t(TrackSectors(track)) * kSectorBytes, 0);
    if (track.data) {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7 + i / kSectorBytes);
    } else {
        for (size_t i = 0; i < track.samples.size(); ++i) {
            bytes[2 * i] = uint8_t(uint16_t(track.samples[i]) & 0xFF);
            bytes[2 * i + 1] = uint8_t(uint16_t(track.samples[i]) >> 8);
        }
    }
    return bytes;
}

// The extension is cut only if the last dot comes after the last slash, so "a.b/disc" keeps its
// whole name. The FILE line names the .bin without its folder, relative to the cue.
bool WriteCueImage(const std::string& cuePath, const ImageDisc& disc, std::string* error) {
    const size_t dot = cuePath.rfind('.');
    const size_t slash = cuePath.rfind('/');
    const std::string base =
        (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            ? cuePath
            : cuePath.substr(0, dot);
    const std::string binPath = base + ".bin";
    const std::string binName = slash == std::string::npos ? binPath : binPath.substr(slash + 1);

    std::unique_ptr<FILE, FileCloser> bin(std::fopen(binPath.c_str(), "wb"));
    std::unique_ptr<FILE, FileCloser> cue(std::fopen(cuePath.c_str(), "wb"));
    // If the .bin opened, the cue sheet is the file that failed.
    if (!bin || !cue) {
        *error = "cannot create " + (bin ? cuePath : binPath);
        return false;
    }
    std::string sheet;
    if (!disc.catalog.empty())
        sheet += "CATALOG " + disc.catalog + "\n";
    if (!disc.performer.empty())
        sheet += "PERFORMER " + quoted(disc.performer) + "\n";
    if (!disc.title.empty())
        sheet += "TITLE " + quoted(disc.title) + "\n";
    sheet += "FILE " + quoted(binName) + " BINARY\n";
    uint32_t position = 0; // sectors into the .bin
    const std::vector<uint8_t> silence(kSectorBytes, 0);
    for (size_t i = 0; i < disc.tracks.size(); ++i) {
        const ImageTrack& t = disc.tracks[i];
        char head[64];
        std::snprintf(head, sizeof head, "  TRACK %02zu %s\n", i + 1,
                      t.data ? "MODE1/2352" : "AUDIO");
        sheet += head;
        if (!t.title.empty())
            sheet += "    TITLE " + quoted(t.title) + "\n";
        if (!t.performer.empty())
            sheet += "    PERFORMER " + quoted(t.performer) + "\n";
        if (t.preEmphasis || t.copyPermitted)
            sheet += std::string("    FLAGS") + (t.copyPermitted ? " DCP" : "") +
                     (t.preEmphasis ? " PRE" : "") + "\n";
        if (!t.isrc.empty())
            sheet += "    ISRC " + t.isrc + "\n";
        // INDEX 00 marks the start of the pregap, which is written as silent sectors and moves
        // position past them.
        if (t.pregapSectors > 0) {
            sheet += "    INDEX 00 " + msf(position) + "\n";
            for (uint32_t s = 0; s < t.pregapSectors; ++s)
                if (std::fwrite(silence.data(), 1, kSectorBytes, bin.get()) != kSectorBytes)
                    return *error = "cannot write " + binPath, false;
            position += t.pregapSectors;
        }
        sheet += "    INDEX 01 " + msf(position) + "\n";
        const std::vector<uint8_t> bytes = TrackBytes(t);
        if (std::fwrite(bytes.data(), 1, bytes.size(), bin.get()) != bytes.size())
            return *error = "cannot write " + binPath, false;
        position += TrackSectors(t);
    }
    // The sheet is written only after all of the .bin, so a failed .bin write leaves the cue file
    // empty.
    if (std::fwrite(sheet.data(), 1, sheet.size(), cue.get()) != sheet.size())
        return *error = "cannot write " + cuePath, false;
    return true;
}

} // namespace vx::image
