/*
 * Turns a "sim:IMAGE?OPTIONS" name into SimOptions: after the prefix, a platform helper splits off
 * the image path and the key/value pairs, and each known key is parsed against its own bound. An
 * unknown key or bad value stops at once with a reason in *error, leaving options only partly
 * filled.
 */
#include "sim_options.h"

#include "platform/name_options.h"

namespace xacdda {

namespace {

// 588 stereo frames fill one 2352-byte sector.
constexpr uint32_t kMaxJitterFrames = 588 * 3; // what an overlap of 3 sectors can absorb
constexpr uint32_t kMaxOffsetFrames = 5880;    // the widest read offset a drive is known for
constexpr uint32_t kMaxPolls = 10000;
constexpr uint32_t kMaxSlowMs = 10000;
constexpr size_t kMaxGarbles = 64; // each read walks every range

bool parseNumber(std::string_view text, uint64_t max, uint64_t& value) {
    return vx::ParseOptionNumber(text, 0, max, value);
}

// Accepts A, A-B, A:N and A-B:N, the colon split off first: "200-210:3" gives {200, 210, 3} and
// "5" gives {5, 5, 0}, failing forever.
bool parseErrorRange(std::string_view text, SimErrorRange& range) {
    uint64_t a = 0, b = 0, n = 0;
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        // N runs from 1 to 1000000; 0 stands for the form without a count.
        if (!parseNumber(text.substr(colon + 1), 1000000, n) || n == 0)
            return false;
        text = text.substr(0, colon);
    }
    const size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        // Sectors stop at 0xFFFFFFFE so the sector loops in SimDrive, which run while s <= last,
        // always end.
        if (!parseNumber(text, 0xFFFFFFFEu, a))
            return false;
        b = a;
    } else if (!parseNumber(text.substr(0, dash), 0xFFFFFFFEu, a) ||
               !parseNumber(text.substr(dash + 1), 0xFFFFFFFEu, b) || b < a) {
        return false;
    }
    range = {uint32_t(a), uint32_t(b), uint32_t(n)};
    return true;
}

} // namespace

bool ParseSimName(const std::string& name, SimOptions& options, std::string* error) {
    options = SimOptions{};
    // rfind at position 0 tests only whether the name starts with the prefix.
    if (name.rfind(kSimPrefix, 0) != 0)
        return *error = "not a simulated drive name", false;
    const vx::NameWithOptions parts = vx::SplitNameOptions(
        std::string_view(name).substr(std::char_traits<char>::length(kSimPrefix)));
    options.image = parts.path;
    if (options.image.empty())
        return *error = "the simulated drive names no image", false;
    for (const auto& [key, valueText] : parts.options) {
        const std::string_view value = valueText;
        uint64_t v = 0;
        bool ok = true;
        if (key == "error" || key == "garble" || key == "noise") {
            SimErrorRange range;
            // The 64-range cap counts garbles and noises together; error ranges are not capped.
            ok = (key == "error" || options.garbles.size() + options.noises.size() < kMaxGarbles) &&
                 parseErrorRange(value, range);
            if (ok)
                (key == "error"    ? options.errors
                 : key == "garble" ? options.garbles
                                   : options.noises)
                    .push_back(range);
        } else if (key == "offset") {
            // parseNumber takes no sign, so a leading minus is stripped here: "-588" gives -588.
            const bool negative = !value.empty() && value[0] == '-';
            ok = parseNumber(negative ? value.substr(1) : value, kMaxOffsetFrames, v);
            options.offset = negative ? -int32_t(v) : int32_t(v);
        } else if (key == "jitter") {
            ok = parseNumber(value, kMaxJitterFrames, v);
            options.jitter = uint32_t(v);
        } else if (key == "seed") {
            ok = parseNumber(value, UINT64_MAX, v);
            options.seed = v;
        } else if (key == "notready") {
            ok = parseNumber(value, kMaxPolls, v);
            options.notReady = uint32_t(v);
        } else if (key == "nodisc") {
            ok = parseNumber(value, kMaxPolls, v);
            options.noDisc = uint32_t(v);
        } else if (key == "readingtoc") {
            ok = parseNumber(value, kMaxPolls, v);
            options.readingToc = uint32_t(v);
        } else if (key == "badtoc") {
            // Only 0 or 1.
            ok = parseNumber(value, 1, v);
            options.badToc = v == 1;
        } else if (key == "slow") {
            ok = parseNumber(value, kMaxSlowMs, v);
            options.slowMs = uint32_t(v);
        } else if (key == "traylog") {
            // Must be an absolute path longer than "/"; the value is stored before the check, but
            // a rejected one fails the parse anyway.
            ok = value.size() > 1 && value[0] == '/';
            options.trayLog = value;
        } else {
            return *error = "unknown simulated-drive option '" + key + "'", false;
        }
        if (!ok)
            return *error = "bad value for simulated-drive option '" + key + "'", false;
    }
    return true;
}

} // namespace xacdda
