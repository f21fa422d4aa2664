/*
 * Parses cue sheet text into a CueSheet. ParseCueSheet cuts the text into lines and splitWords
 * breaks each line into words. One Parser then applies each line's command in turn and holds the
 * positions of earlier indexes, so it can check that tracks and indexes only move forward. TITLE,
 * PERFORMER and SONGWRITER before the first TRACK go to the disc, later ones to the last track.
 * The first error stops the parse and is reported with its line number. A finished sheet must have
 * at least one track, and its last track must have an INDEX 01.
 */
#include "cue_sheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vx::emu {

namespace {

constexpr size_t kMaxLineBytes = 1024;
constexpr size_t kMaxFiles = 99;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Words of one line; a quoted word keeps its spaces (cue sheets have no escapes).
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos)
                return why = "unterminated quote", false;
            // Two quotes with nothing between them give an empty word, which FILE later refuses as
            // a file name.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            // A closing quote must be followed by a blank or the line's end, so a line such as
            // "a"b is refused rather than read as two words.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t')
                return why = "text after a closing quote", false;
        } else {
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            words.emplace_back(line.substr(start, i - start));
        }
    }
    return true;
}

// from_chars must consume the whole string, so "7 ", "+7" and "" all fail; the value must also lie
// in lo..hi.
bool number(std::string_view s, int lo, int hi, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// Minutes take everything before the last six characters, so "099:00:00" gives 99 minutes while
// "100:00:00" fails the range check. Example: "03:02:10" gives (3*60+2)*75+10 = 13660 frames.
bool msf(std::string_view s, uint32_t& frames) {
    if (s.size() < 8 || s[s.size() - 3] != ':' || s[s.size() - 6] != ':')
        return false;
    int m = 0, sec = 0, f = 0;
    if (!number(s.substr(0, s.size() - 6), 0, 99, m) ||
        !number(s.substr(s.size() - 5, 2), 0, 59, sec) ||
        !number(s.substr(s.size() - 2, 2), 0, 74, f))
        return false;
    frames = uint32_t((m * 60 + sec) * 75 + f);
    return true;
}

// Twelve characters are required: the first five uppercase letters or digits, the last seven
// digits.
bool validIsrc(std::string_view s) {
    if (s.size() != 12)
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = s[i];
        const bool digit = std::isdigit(c), letter = std::isupper(c);
        // country and owner letters or digits, year and serial digits
        if (i < 5 ? !(digit || letter) : !digit)
            return false;
    }
    return true;
}

class Parser {
public:
    explicit Parser(CueSheet& sheet) : sheet_(sheet) {}

    // w is never empty here, because the caller skips lines without words. track is the last TRACK
    // so far, or null before the first; it decides where text goes and which commands are allowed.
    bool line(const std::vector<std::string>& w, std::string& why) {
        const std::string key = upper(w[0]);
        const size_t args = w.size() - 1;
        CueTrack* track = sheet_.tracks.empty() ? nullptr : &sheet_.tracks.back();
        auto need = [&](size_t n) {
            if (args != n)
                why = key + " takes " + std::to_string(n) + " argument(s)";
            return args == n;
        };
        auto text = [&](std::string CueText::*field) {
            if (!need(1))
                return false;
            if (w[1].size() > kMaxCueText)
                return why = key + " longer than " + std::to_string(kMaxCueText), false;
            CueText& target = track ? track->text : sheet_.text;
            target.*field = w[1];
            return true;
        };
        // These commands are accepted and ignored, whatever their arguments.
        if (key == "REM" || key == "CDTEXTFILE" || key == "MESSAGE" || key == "ARRANGER" ||
            key == "COMPOSER" || key == "DISC_ID" || key == "GENRE" || key == "UPC_EAN")
            return true;
        if (key == "TITLE")
            return text(&CueText::title);
        if (key == "PERFORMER")
            return text(&CueText::performer);
        if (key == "SONGWRITER")
            return text(&CueText::songwriter);
        if (key == "CATALOG") {
            if (!need(1))
                return false;
            if (track || !sheet_.catalog.empty())
                return why = "CATALOG must come once, before the tracks", false;
            if (w[1].size() != 13 ||
                !std::all_of(w[1].begin(), w[1].end(), [](char c) { return c >= '0' && c <= '9'; }))
                return why = "CATALOG is not 13 digits", false;
            sheet_.catalog = w[1];
            return true;
        }
        if (key == "FILE") {
            if (!need(2))
                return false;
            if (upper(w[2]) != "BINARY")
                return why = "only BINARY files are read", false;
            if (w[1].empty() || w[1].size() > 4096)
                return why = "bad file name", false;
            if (sheet_.files.size() >= kMaxFiles)
                return why = "too many files", false;
            // Starting a new file closes the last one. A track that began in the old file must
            // already have its INDEX 01 there, because its indexes cannot lie in another file.
            if (track && !track->index1 && track->file == int(sheet_.files.size()) - 1)
                return why = "track " + std::to_string(track->number) + " has no INDEX 01", false;
            sheet_.files.push_back(w[1]);
            return true;
        }
        if (key == "TRACK") {
            if (!need(2))
                return false;
            if (sheet_.files.empty())
                return why = "TRACK before FILE", false;
            if (track && !track->index1)
                return why = "track " + std::to_string(track->number) + " has no INDEX 01", false;
            if (sheet_.tracks.size() >= size_t(kMaxTracks))
                return why = "more than 99 tracks", false;
            CueTrack t;
            // The first track may have any number from 1 to 99; each later track must be one more
            // than the one before.
            if (!number(w[1], 1, 99, t.number))
                return why = "bad track number", false;
            if (track && t.number != track->number + 1)
                return why = "track numbers must rise by one", false;
            const std::string mode = upper(w[2]);
            if (mode == "AUDIO")
                t.mode = TrackMode::Audio;
            else if (mode == "MODE1/2352")
                t.mode = TrackMode::Mode1;
            else
                return why = "unsupported track mode " + w[2], false;
            // A track belongs to the most recent FILE.
            t.file = int(sheet_.files.size()) - 1;
            sheet_.tracks.push_back(std::move(t));
            return true;
        }
        // Every command below needs a track, so before the first TRACK they are refused here.
        if (!track)
            return why = key + " outside a track", false;
        if (key == "INDEX") {
            if (!need(2))
                return false;
            int n = 0;
            uint32_t at = 0;
            if (!number(w[1], 0, 99, n))
                return why = "bad index number", false;
            if (!msf(w[2], at))
                return why = "bad time " + w[2], false;
            if (track->file != int(sheet_.files.size()) - 1)
                return why = "a track's indexes must lie in its file", false;
            // Order within a track: INDEX 00 may only come first, and INDEX 01 must be at or after
            // INDEX 00. Any higher index must come after INDEX 01 and not before the last index
            // seen.
            if (n == 0) {
                if (track->index0 || track->index1)
                    return why = "INDEX 00 out of order", false;
            } else if (n == 1) {
                if (track->index1 || (track->index0 && at < *track->index0))
                    return why = "INDEX 01 out of order", false;
            } else if (!track->index1 || at < lastIndex_) {
                return why = "INDEX out of order", false;
            }
            // A track's first index lies after the previous track's INDEX 01 in the file.
            const bool firstIndex = n == 0 || (n == 1 && !track->index0);
            // Example: if the previous track's INDEX 01 was at frame 4500 of the same file, this
            // track's first index must be at 4501 or later. In a different file no such comparison
            // is made.
            if (firstIndex && track->file == lastFile_ && at <= lastStart_)
                return why = "track " + std::to_string(track->number) +
                             " does not start after the previous one",
                       false;
            // Indexes above 01 are checked for order but not stored.
            if (n == 0)
                track->index0 = at;
            else if (n == 1)
                track->index1 = at;
            lastIndex_ = at;
            // Only INDEX 01 moves the start that the next track's first index is compared against.
            if (n == 1) {
                lastStart_ = at;
                lastFile_ = track->file;
            }
            return true;
        }
        if (key == "PREGAP" || key == "POSTGAP") {
            uint32_t frames = 0;
            if (!need(1) || !msf(w[1], frames))
                return why.empty() ? (why = "bad time " + w[1], false) : false;
            const bool pre = key == "PREGAP";
            if (pre && (track->index0 || track->index1))
                return why = "PREGAP must come before the indexes", false;
            if (!pre && !track->index1)
                return why = "POSTGAP must come after INDEX 01", false;
            (pre ? track->pregap : track->postgap) = frames;
            return true;
        }
        if (key == "ISRC") {
            if (!need(1))
                return false;
            if (!validIsrc(w[1]))
                return why = "bad ISRC " + w[1], false;
            track->isrc = w[1];
            return true;
        }
        if (key == "FLAGS") {
            // A FLAGS line replaces any earlier flags of the track; SCMS is accepted but sets no
            // bit.
            if (args < 1 || args > 4)
                return why = "FLAGS takes 1 to 4 flags", false;
            uint8_t flags = 0;
            for (size_t i = 1; i < w.size(); ++i) {
                const std::string f = upper(w[i]);
                if (f == "PRE")
                    flags |= kFlagPreEmphasis;
                else if (f == "DCP")
                    flags |= kFlagCopyPermitted;
                else if (f == "4CH")
                    flags |= kFlagFourChannel;
                else if (f != "SCMS")
                    return why = "unknown flag " + w[i], false;
            }
            track->flags = flags;
            return true;
        }
        return why = "unknown command " + w[0], false;
    }

private:
    // Commands write into this sheet directly, in the order they arrive.
    CueSheet& sheet_;
    // Frame of the last index of any number, across tracks, which higher indexes must not precede.
    uint32_t lastIndex_ = 0;
    // INDEX 01 frame of the previous track, compared with the next track's first index.
    uint32_t lastStart_ = 0;
    // File of that INDEX 01. It starts at -1 so that the first track is never compared.
    int lastFile_ = -1;
};

} // namespace

bool ParseCueSheet(std::string_view text, CueSheet& sheet, std::string* error) {
    // The sheet is reset first, so after a failure it holds whatever was parsed before the bad
    // line.
    sheet = CueSheet{};
    if (text.size() > kMaxCueBytes)
        return *error = "cue sheet larger than 1 MiB", false;
    // A UTF-8 byte order mark before the first line is dropped.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    Parser parser(sheet);
    size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline is still read, and a trailing newline adds no empty line.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // CRLF line ends lose their CR.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string why;
        std::vector<std::string> words;
        if (line.size() > kMaxLineBytes)
            why = "line too long";
        else if (line.find('\0') != std::string_view::npos)
            why = "NUL byte";
        else if (splitWords(line, words, why) && !words.empty())
            parser.line(words, why);
        if (!why.empty()) {
            *error = "cue line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
    }
    if (sheet.tracks.empty())
        return *error = "cue sheet has no tracks", false;
    // No later TRACK or FILE line checks the last track's INDEX 01, so it is checked here.
    if (!sheet.tracks.back().index1)
        return *error = "track " + std::to_string(sheet.tracks.back().number) + " has no INDEX 01",
               false;
    return true;
}

} // namespace vx::emu
