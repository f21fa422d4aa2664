/*
 * Turns a "virtual:PATH?options" name into VirtualRecorderOptions, checking the whole name first
 * (prefix, length, control characters), then the path, then each option in the order
 * SplitNameOptions returns them. Every failure returns false after writing a message through
 * error, so error must point to a string. Each option may appear once, and minutes and blocks
 * share one slot for the disc size.
 */
#include "cd/virtual_recorder_options.h"

#include <set>
#include <string_view>

#include "platform/name_options.h"

namespace vx {

namespace {

constexpr size_t kMaxNameLength = 4096;

} // namespace

bool IsVirtualRecorderName(const std::string& name) {
    return name.rfind(kVirtualRecorderPrefix, 0) == 0;
}

bool ParseVirtualRecorderName(const std::string& name, VirtualRecorderOptions& options,
                              std::string* error) {
    // Cleared first, so no value from the caller survives. On failure it may still hold the fields
    // set before the failing check, such as path.
    options = VirtualRecorderOptions{};
    if (!IsVirtualRecorderName(name))
        return *error = "not a virtual recorder name (virtual:PATH?options)", false;
    if (name.size() > kMaxNameLength)
        return *error = "the virtual recorder name is longer than 4096 characters", false;
    for (const char c : name) {
        // The cast lets bytes of 0x80 and above through, so UTF-8 paths pass. Only bytes below
        // 0x20 and DEL are refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return *error = "the virtual recorder name holds a control character", false;
    }
    const NameWithOptions parts = SplitNameOptions(
        std::string_view(name).substr(std::string_view(kVirtualRecorderPrefix).size()));
    options.path = parts.path;
    if (options.path.empty())
        return *error = "the virtual recorder names no image path", false;
    if (options.path.find('"') != std::string::npos)
        return *error = "the virtual recorder's image path holds a quote, which its cue file "
                        "cannot name",
               false;
    // Only a trailing slash is caught. A path naming an existing folder without one passes here.
    if (options.path.back() == '/')
        return *error = "the virtual recorder's image path names a folder", false;

    std::set<std::string> seen;
    bool sized = false;
    for (const auto& [key, value] : parts.options) {
        // The set holds each key once, so "speed=4&speed=8" fails on the second key.
        if (!seen.insert(key).second)
            return *error = "virtual recorder option '" + key + "' is given twice", false;
        uint64_t v = 0;
        bool ok = true;
        if (key == "media") {
            // Any other value leaves ok false, which is reported at the end of the loop.
            // rewritable is true only for "cdrw".
            ok = value == "cdr" || value == "cdrw";
            options.rewritable = value == "cdrw";
        } else if (key == "minutes" || key == "blocks") {
            // sized is set by whichever of the two keys comes first, so "minutes=74&blocks=1000"
            // fails on blocks.
            if (sized)
                return *error = "give either minutes or blocks for the virtual disc, not both",
                       false;
            sized = true;
            if (key == "minutes") {
                ok = value == "74" || value == "80";
                // Only minutes=80 marks a long disc. Any blocks=N leaves longDisc false, even N =
                // 359850, the 80-minute capacity (80 * 4500 - 150).
                options.longDisc = value == "80";
                options.capacity = options.longDisc ? kVirtualCapacity80 : kVirtualCapacity74;
            } else {
                ok = ParseOptionNumber(value, 1, kVirtualCapacity80, v);
                options.capacity = int32_t(v);
            }
        } else if (key == "reject-cue") {
            ok = ParseOptionNumber(value, 0, 1, v);
            options.rejectCue = v == 1;
        } else if (key == "write-error") {
            // The range is bounded by the 80-minute capacity whatever size was chosen, so
            // write-error=5000 parses alongside blocks=1000.
            ok = ParseOptionNumber(value, 0, kVirtualCapacity80 - 1, v);
            options.writeError = int32_t(v);
        } else if (key == "not-ready") {
            ok = ParseOptionNumber(value, 0, kVirtualMaxNotReady, v);
            options.notReady = uint32_t(v);
        } else if (key == "no-disc") {
            ok = ParseOptionNumber(value, 0, 1, v);
            options.noDisc = v == 1;
        } else if (key == "speed") {
            ok = ParseOptionNumber(value, 1, kVirtualMaxSpeed, v);
            options.speed = uint32_t(v);
        } else {
            return *error = "unknown virtual recorder option '" + key +
                            "' (media, minutes, blocks, reject-cue, write-error, not-ready, "
                            "no-disc, speed)",
                   false;
        }
        if (!ok)
            return *error = "bad value '" + std::string(value) + "' for virtual recorder option '" +
                            key + "'",
                   false;
    }
    return true;
}

} // namespace vx
