#pragma once
// Names that carry their options, as a URL's query does: "PATH?key=value&key=value". The
// simulated reading drives ("sim:") and the virtual recorders ("virtual:") are named so.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

struct NameWithOptions {
    std::string path; // everything before the first '?'
    // Each "key=value" after it in the order given (a key without '=' has an empty value);
    // empty items ("&&") are left out.
    std::vector<std::pair<std::string, std::string>> options;
};

// Splits a name, its prefix already taken off.
NameWithOptions SplitNameOptions(std::string_view rest);

// A whole decimal number from min to max, nothing else in the text.
bool ParseOptionNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value);

} // namespace vx
