/*
 * Splits a name of the form "PATH?key=value&key=value" into its path and its options in the order
 * given, and parses an option's value as a decimal number within limits.
 */
#include "platform/name_options.h"

#include <charconv>

namespace vx {

NameWithOptions SplitNameOptions(std::string_view rest) {
    NameWithOptions result;
    // With no '?', find gives npos, so substr(0, npos) takes the whole text as the path and no
    // options are parsed. For example, "dev0?speed=4&&dry" gives the path "dev0" and the options
    // ("speed","4") and ("dry","").
    const size_t question = rest.find('?');
    result.path = std::string(rest.substr(0, question));
    if (question == std::string_view::npos)
        return result;
    std::string_view opts = rest.substr(question + 1);
    while (!opts.empty()) {
        const size_t amp = opts.find('&');
        const std::string_view item = opts.substr(0, amp);
        // A trailing '&' leaves opts empty, which ends the loop.
        opts = amp == std::string_view::npos ? std::string_view() : opts.substr(amp + 1);
        if (item.empty())
            continue;
        const size_t eq = item.find('=');
        result.options.emplace_back(
            std::string(item.substr(0, eq)),
            eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1)));
    }
    return result;
}

bool ParseOptionNumber(std::string_view text, uint64_t min, uint64_t max, uint64_t& value) {
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" fails on end, and so does a leading sign or space. value is written whenever
    // from_chars succeeds, so "7" with max 5 returns false with value set to 7.
    return ec == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

} // namespace vx
