/*
 * Builds the CD-Text packs that a READ TOC format 5 reply carries. CdTextPacks gathers the disc's
 * and each track's title, performer and songwriter. addType turns each type that has any text into
 * one byte stream and cuts it into 12-byte payloads. Packs::add wraps each payload in an 18-byte
 * pack with a running sequence number and a CRC, and counts the packs of each type. The three
 * size-information packs go last because they report the final counts and the last sequence
 * number.
 */
#include "cd_text.h"

#include <algorithm>
#include <array>
#include <string>

namespace vx::emu {

uint16_t SubcodeCrc(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        // Each byte enters the top half of the register, most significant bit first. Eight shifts
        // then fold in the polynomial 0x1021 whenever the bit shifted out is set.
        crc ^= uint16_t(b << 8);
        for (int i = 0; i < 8; ++i)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return uint16_t(~crc);
}

namespace {

constexpr size_t kPackBytes = 18;
constexpr size_t kPayload = 12;

// bytes holds the packs back to back, so its size divided by 18 is the number of packs added so
// far. counts is indexed by the low nibble of the pack type, so types 0x80 to 0x8F map to 0 to 15.
struct Packs {
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 16> counts{};

    void add(uint8_t type, uint8_t track, uint8_t position, std::span<const uint8_t> text) {
        std::array<uint8_t, kPackBytes> p{};
        p[0] = type;
        p[1] = track;
        // Sequence numbers run 0, 1, 2 in the order packs are added, across all types.
        p[2] = uint8_t(bytes.size() / kPackBytes);
        p[3] = std::min<uint8_t>(position, 15);
        // A short final payload leaves the rest of its 12 bytes zero, because p starts zeroed.
        std::copy(text.begin(), text.end(), p.begin() + 4);
        const uint16_t crc = SubcodeCrc(std::span(p).first(16));
        p[16] = uint8_t(crc >> 8);
        p[17] = uint8_t(crc);
        bytes.insert(bytes.end(), p.begin(), p.end());
        ++counts[type & 0x0F];
    }
};

// One text type: every string (the disc's, then each track's) with its NUL, cut into
// payloads; each pack names the track and character position its first byte belongs to.
void addType(Packs& packs, uint8_t type, const std::vector<std::string>& strings,
             const std::vector<uint8_t>& numbers) {
    std::vector<uint8_t> stream;
    std::vector<std::pair<uint8_t, uint8_t>> owner; // track, position of each byte
    for (size_t t = 0; t < strings.size(); ++t) {
        for (size_t i = 0; i <= strings[t].size(); ++i) {
            stream.push_back(i < strings[t].size() ? uint8_t(strings[t][i]) : 0);
            owner.emplace_back(numbers[t], uint8_t(std::min<size_t>(i, 15)));
        }
    }
    // Example: a disc title "Greatest Hits" is 13 bytes plus its NUL, so it fills the first pack
    // and spills two bytes into the second. That second pack starts at stream byte 12 and so names
    // track 0, position 12.
    for (size_t at = 0; at < stream.size(); at += kPayload) {
        const size_t n = std::min(kPayload, stream.size() - at);
        packs.add(type, owner[at].first, owner[at].second, std::span(stream).subspan(at, n));
    }
}

} // namespace

std::vector<uint8_t> CdTextPacks(const DiscImage& disc) {
    const auto& tracks = disc.Tracks();
    Packs packs;
    // Entry 0 stands for the disc itself, so numbers[t] names the owner of strings[t] below.
    std::vector<uint8_t> numbers{0};
    for (const DiscTrack& t : tracks)
        numbers.push_back(uint8_t(t.number));
    const std::pair<uint8_t, std::string CueText::*> types[] = {
        {0x80, &CueText::title}, {0x81, &CueText::performer}, {0x82, &CueText::songwriter}};
    for (const auto& [type, field] : types) {
        std::vector<std::string> strings{disc.Text().*field};
        for (const DiscTrack& t : tracks)
            strings.push_back(t.text.*field);
        if (std::any_of(strings.begin(), strings.end(), [](auto& s) { return !s.empty(); }))
            addType(packs, type, strings, numbers);
    }
    // A block holds 256 packs: a disc with more text than that has none.
    if (packs.bytes.empty() || packs.bytes.size() / kPackBytes > 253)
        return {};
    packs.counts[0x0F] = 3;
    std::array<uint8_t, 36> size{};
    size[0] = 0x00; // ISO 8859-1
    size[1] = uint8_t(tracks.front().number);
    size[2] = uint8_t(tracks.back().number);
    std::copy(packs.counts.begin(), packs.counts.end(), size.begin() + 4);
    // With N text packs, the size packs take sequence numbers N, N+1 and N+2, so N+2 is the last.
    size[20] = uint8_t(packs.bytes.size() / kPackBytes + 2); // last sequence number, block 0
    size[28] = 0x09;                                         // English
    for (uint8_t i = 0; i < 3; ++i)
        packs.add(0x8F, i, 0, std::span(size).subspan(i * kPayload, kPayload));
    return packs.bytes;
}

} // namespace vx::emu
