/*
 * Loads the emulated drive's settings from a name-to-value lookup into a DriveConfig, checking
 * each value and reporting the first bad one as "NAME: reason". ParseLbaRanges turns
 * comma-separated LBA lists into LbaRange entries. ReadDriveConfig uses it for unreadable, flaky
 * and unstable sectors; flaky entries go into the same unreadable list but carry a failure count.
 */
#include "drive_config.h"

#include <charconv>
#include <string_view>

#include "cue_sheet.h"

namespace vx::emu {

namespace {

bool integer(std::string_view s, long lo, long hi, long& out) {
    long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseLbaRanges(const std::string& text, bool withCounts, std::vector<LbaRange>& out,
                    std::string* error) {
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // Skips past the item and its comma; with no comma left, consumes the rest.
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        // Empty items, as in "5,,7" or a trailing comma, are skipped.
        if (item.empty())
            continue;
        // The limit counts everything already in out, so entries added by an earlier call count
        // too.
        if (out.size() >= kMaxFaultRanges)
            return *error = "more than 256 ranges", false;
        std::string_view span = item;
        LbaRange r;
        const size_t colon = item.find(':');
        if (colon != std::string_view::npos) {
            long n = 0;
            // A colon is rejected outright when counts aren't expected; otherwise the count must
            // be 1..1000000.
            if (!withCounts || !integer(item.substr(colon + 1), 1, 1000000, n))
                return *error = "bad count in '" + std::string(item) + "'", false;
            r.failures = int(n);
            span = item.substr(0, colon);
        } else if (withCounts) {
            return *error = "'" + std::string(item) + "' needs :N", false;
        }
        // Searching from index 1 keeps a leading minus with the first number, which then fails its
        // 0 lower bound instead of being taken as a separator.
        const size_t dash = span.find('-', 1);
        long first = 0, last = 0;
        // The last LBA's lower bound is first, so "20-10" fails; "100-120:3" gives 100..120 with 3
        // failures.
        if (!integer(span.substr(0, dash), 0, kMaxDiscSectors - 1, first) ||
            (dash != std::string_view::npos &&
             !integer(span.substr(dash + 1), first, kMaxDiscSectors - 1, last)))
            return *error = "bad LBA range '" + std::string(item) + "'", false;
        r.first = int32_t(first);
        r.last = dash == std::string_view::npos ? r.first : int32_t(last);
        out.push_back(r);
    }
    return true;
}

bool ReadDriveConfig(const std::function<const char*(const char*)>& lookup, DriveConfig& config,
                     std::string* error) {
    // Resets to defaults, so an early return leaves no stale values.
    config = DriveConfig{};
    auto get = [&](const char* name) -> std::string {
        const char* v = lookup(name);
        return v ? v : "";
    };
    auto fail = [&](const char* name, const std::string& why) {
        *error = std::string(name) + ": " + why;
        return false;
    };
    config.device = get("VEXCORD_EMU_DEVICE");
    // With no device, emulation is off and the defaults are returned as success.
    if (config.device.empty())
        return true;
    if (config.device.front() != '/')
        return fail("VEXCORD_EMU_DEVICE", "must be an absolute path");
    config.image = get("VEXCORD_EMU_IMAGE");
    const std::string noDisc = get("VEXCORD_EMU_NO_DISC");
    if (!noDisc.empty() && noDisc != "0" && noDisc != "1")
        return fail("VEXCORD_EMU_NO_DISC", "0 or 1");
    config.noDisc = noDisc == "1" || config.image.empty();
    std::string why;
    if (!ParseLbaRanges(get("VEXCORD_EMU_UNREADABLE"), false, config.unreadable, &why))
        return fail("VEXCORD_EMU_UNREADABLE", why);
    if (!ParseLbaRanges(get("VEXCORD_EMU_FLAKY"), true, config.unreadable, &why))
        return fail("VEXCORD_EMU_FLAKY", why);
    if (!ParseLbaRanges(get("VEXCORD_EMU_UNSTABLE"), false, config.unstable, &why))
        return fail("VEXCORD_EMU_UNSTABLE", why);
    long v = 0;
    if (const std::string s = get("VEXCORD_EMU_OFFSET"); !s.empty()) {
        // A leading '+' is stripped because from_chars rejects it; "+30" gives 30.
        if (!integer(s.front() == '+' ? std::string_view(s).substr(1) : s, -5880, 5880, v))
            return fail("VEXCORD_EMU_OFFSET", "a number of samples in -5880..5880");
        config.offsetSamples = int32_t(v);
    }
    if (const std::string s = get("VEXCORD_EMU_DELAY_MS"); !s.empty()) {
        if (!integer(s, 0, 10000, v))
            return fail("VEXCORD_EMU_DELAY_MS", "milliseconds in 0..10000");
        config.delayMs = uint32_t(v);
    }
    if (const std::string s = get("VEXCORD_EMU_MAX_SPEED"); !s.empty()) {
        if (!integer(s, 1, 72, v))
            return fail("VEXCORD_EMU_MAX_SPEED", "a speed in 1..72");
        config.maxSpeed = uint32_t(v);
    }
    config.failedReadsFile = get("VEXCORD_EMU_FAILED_READS");
    config.logFile = get("VEXCORD_EMU_LOG");
    return true;
}

} // namespace vx::emu
