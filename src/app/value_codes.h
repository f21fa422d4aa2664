/*
 * Declares every stored option once, in X-macro lists: one list per value kind, plus two lists for
 * values kept per drive. Each list is expanded into constexpr handles in vx::codes that carry the
 * option's value code and its default. Boolean, integer and text handles hold a default. Integer
 * handles also hold an accepted range, and text handles hold a default kind and a secret flag.
 * Binary handles hold only a layout kind. ValueCodeInfo rows and the two lookup functions expose
 * the same options as a table, for listing them and for finding one by its code or by its handle's
 * name.
 */
#pragma once
// Every stored option, declared once: its value code, kind, default and meaning.
// Read and write options through these handles, never through literal codes.

#include <cstdint>
#include <limits>
#include <vector>

namespace vx {

// Bool, Int and Text each have their own handle type, while Binary, Rect and Font are the three
// layouts a single BinaryCode can name; read a row's kind before treating its handle as one of
// them.
enum class ValueKind { Bool, Int, Text, Binary, Rect, Font };

// Defaults that depend on the machine rather than being fixed texts.
enum class TextDefault { Literal, MusicFolder, DesktopFolder, DataFolderFile };

// A boolean option, declared from a row of VX_BOOL_CODES or VX_DRIVE_BOOL_CODES.
struct BoolCode {
    // The key the value is stored under, such as "c16"; for per-drive rows it is only the part
    // after the drive name.
    const char* code;
    // The value the option has when nothing usable is stored, taken from the row's default column.
    bool fallback;
};

// Stored values outside min..max read as the default.
struct IntCode {
    // The stored key, as for BoolCode.
    const char* code;
    // Returned both when nothing is stored and, by the rule above, when the stored number lies
    // outside min..max. For example, StartPage has range 0..2, so a stored 3 reads as 0.
    int32_t fallback;
    // min and max are inclusive bounds. Left at these member defaults, every int32 is accepted,
    // which is what kNoMin and kAnyInt spell out in the list rows.
    int32_t min = std::numeric_limits<int32_t>::min();
    int32_t max = std::numeric_limits<int32_t>::max();
};

// A text option. With kind Literal, fallback is the default text itself. With the other kinds, the
// default depends on the machine, and fallback still carries a text, such as the sound file's name
// for DataFolderFile.
struct TextCode {
    const char* code;
    const char* fallback;
    // Chosen by the row's default-kind column, which is pasted after TextDefault::.
    TextDefault kind = TextDefault::Literal;
    // In the lists as shown, only ProxyPassword sets this flag.
    bool secret = false; // kept for the session only, never written to the file
};

// Unlike the other three handle types, a binary option has no default in its handle.
struct BinaryCode {
    const char* code;
    // Must be one of the three binary layouts; Bool, Int or Text here would not match how the
    // value is stored.
    ValueKind kind; // Binary, Rect (16 bytes) or Font (60 bytes)
};

// Colours stored with the high bit set name a system colour rather than an RGB value.
inline constexpr int32_t kSystemWindowTextColour = static_cast<int32_t>(0x80000008u);
// Both system colours are negative as int32: 0x80000005u becomes -2147483643 and 0x80000008u
// becomes -2147483640. The two colour rows therefore use kNoMin as their lower bound, which keeps
// these defaults inside their own range.
inline constexpr int32_t kSystemWindowColour = static_cast<int32_t>(0x80000005u);
// Open bounds for the int lists. They equal IntCode's own member defaults, so a row with kNoMin
// and kAnyInt accepts every stored int32.
inline constexpr int32_t kAnyInt = std::numeric_limits<int32_t>::max();
inline constexpr int32_t kNoMin = std::numeric_limits<int32_t>::min();

// X(name, code, default, meaning)
#define VX_BOOL_CODES(X)                                                                           \
    X(TagId3v1, "c09", true, "ID3 v1 tagging")                                                     \
    X(TagId3v2, "c10", true, "ID3 v2 tagging")                                                     \
    X(CreatePlaylist, "b91", false, "create an M3U playlist")                                      \
    X(Normalize, "b17", false, "normalise")                                                        \
    X(StripSilence, "b22", false, "delete leading and trailing silence")                           \
    X(SetLeadingSilence, "b24", false, "set leading silence")                                      \
    X(SetTrailingSilence, "b25", false, "set trailing silence")                                    \
    X(FadeIn, "b72", false, "fade in")                                                             \
    X(FadeOut, "b74", false, "fade out")                                                           \
    X(SetTrackRange, "b6e", false, "set track start and length")                                   \
    X(RunCommand, "b4b", false, "run an external command for each track")                          \
    X(WaitForCommand, "b69", false, "wait for the command to complete")                            \
    X(DeleteOutput, "b6a", false, "delete the output file after the command")                      \
    X(ConvertSpaces, "b31", false, "convert spaces in file names")                                 \
    X(LowerCaseNames, "b32", false, "lower-case file names")                                       \
    X(AutoCdText, "b33", false, "read CD-Text automatically when a disc has no local data")        \
    X(AutoFreedb, "ba0", true, "query freedb automatically")                                       \
    X(UseProxy, "ba2", false, "use a proxy server")                                                \
    X(HighPriority, "b3b", false, "run the program at high priority")                              \
    X(PlaySound, "b3c", true, "play a sound when a job completes")                                 \
    X(EjectWhenDone, "b6d", false, "eject the disc when extraction completes")                     \
    X(GridLines, "c16", true, "grid lines in the lists")                                           \
    X(TrackCheckBoxes, "c17", true, "check boxes in the ripper's track list")                      \
    X(HideWmaNotice, "ba7", false, "do not show the Windows Media codec notice again")             \
    X(ConverterListView, "baa", true, "converter folder view as list")                             \
    X(WriterListView, "bab", true, "writer folder view as list")                                   \
    X(ConverterUseOutputFolder, "b40", false, "converter: use the output folder")                  \
    X(ConverterNormalize, "b3e", false, "converter: normalise")                                    \
    X(ConverterDeleteSource, "b42", false, "converter: delete the source after success")           \
    X(ConverterFadeIn, "b76", false, "converter: fade in")                                         \
    X(ConverterFadeOut, "b78", false, "converter: fade out")                                       \
    X(ConverterStripSilence, "b7a", false, "converter: delete leading and trailing silence")       \
    /* AccurateRip */                                                                              \
    X(AccurateRipVerify, "d02", true, "verify rips against the AccurateRip database")              \
    X(WriteRipLog, "d03", true, "write a rip log beside the ripped files")                         \
    X(KeepDamagedTracks, "d04", false,                                                             \
      "read modes 2-4: keep a track whose damaged sectors were given up on (their best data)")

// X(name, code, default, min, max, meaning)
#define VX_INT_CODES(X)                                                                            \
    X(StartPage, "c18", 0, 0, 2, "page shown at start: 0 ripper, 1 converter, 2 writer")           \
    X(TrackColumn1Width, "c19", 250, kNoMin, kAnyInt, "width of track list column 1")              \
    X(TrackColumn2Width, "c1a", 200, kNoMin, kAnyInt, "width of track list column 2")              \
    X(TrackColumn3Width, "c1b", 60, kNoMin, kAnyInt, "width of track list column 3")               \
    X(TrackColumn4Width, "c1c", 75, kNoMin, kAnyInt, "width of track list column 4")               \
    X(TrackColumn5Width, "c1d", 75, kNoMin, kAnyInt, "width of track list column 5")               \
    X(WindowState, "c1f", 0, 0, 2, "window state: 0 normal, 1 maximised, 2 minimised")             \
    X(WriterSplitter, "c03", 161, kNoMin, kAnyInt, "position of the writer page's splitter")       \
    X(CopyMode, "b16", 0, 0, 2, "copy mode: 0 on-the-fly, 1 single file, 2 track-at-once")         \
    X(FormatPage, "b4a", 0, 0, 1, "output format page: 0 integrated, 1 system codecs")             \
    X(EncoderIndex, "b1a", 0, 0, kAnyInt, "selected encoder (list index)")                         \
    X(SubformatIndex, "b1b", 0, 0, kAnyInt, "selected subformat (list index)")                     \
    X(AcmFormatSize, "b46", 0, 0, kAnyInt, "size of the system codec format block")                \
    X(NormalizePercent, "b18", 100, 1, 100, "normalise to this percentage")                        \
    X(NetworkTimeout, "d06", 30, 1, 600,                                                           \
      "seconds a network request may go without progress before it fails")                         \
    X(DamagedSectorRereads, "d05", 20, 1, 1000,                                                    \
      "read modes 2-4: reads of a damaged sector before it is given up on")                        \
    X(LeadingSilence, "b26", 5, 1, 20, "leading silence value")                                    \
    X(TrailingSilence, "b27", 5, 1, 20, "trailing silence value")                                  \
    X(ChannelWord, "b21", 0, kNoMin, kAnyInt, "channel: bit 0 right, bit 7 copy only it")          \
    X(ListFontColour, "c14", kSystemWindowTextColour, kNoMin, kAnyInt, "list font colour")         \
    X(ListBackground, "c15", kSystemWindowColour, kNoMin, kAnyInt, "list background colour")       \
    X(SettingsPage, "b09", 0, 0, kAnyInt, "settings dialog page")                                  \
    X(BrowserWindowState, "b65", 0, 0, 2, "database browser window state")                         \
    X(ConverterNormalizePercent, "b3f", 100, 1, 100, "converter: normalise percentage")            \
    X(ConverterEncoder, "b1c", 0, 0, kAnyInt, "converter: encoder")                                \
    X(ConverterFormat, "b1d", 0, 0, kAnyInt, "converter: format")                                  \
    X(ConverterSplitter1, "b84", 158, kNoMin, kAnyInt, "converter splitter position 1")            \
    X(ConverterSplitter2, "b86", 609, kNoMin, kAnyInt, "converter splitter position 2")

// X(name, code, default, default kind, secret, meaning)
#define VX_TEXT_CODES(X)                                                                           \
    X(ProgramPath, "path", "", Literal, false, "the program folder, written at every start")       \
    X(LastDrive, "b08", "", Literal, false, "name of the drive last selected")                     \
    X(OutputFolder, "b12", "", MusicFolder, false, "output folder")                                \
    X(FileNameTemplate, "b13", "<artist> - <album>\\<number>. <title>", Literal, false,            \
      "output file-name template")                                                                 \
    X(AcmTagName, "b48", "", Literal, false, "system codec format tag name")                       \
    X(AcmFormatName, "b49", "", Literal, false, "system codec format name")                        \
    X(FadeInLength, "b73", "2.0", Literal, false, "fade-in length in seconds")                     \
    X(FadeOutLength, "b75", "2.0", Literal, false, "fade-out length in seconds")                   \
    X(TrackStart, "b6f", "00:00.00", Literal, false, "track start, mm:ss.ff")                      \
    X(TrackLength, "b70", "01:00.00", Literal, false, "track length, mm:ss.ff")                    \
    X(ExternalCommand, "b4c", "", Literal, false, "the external command line")                     \
    X(ReplaceSlash, "b28", "", Literal, false, "replacement for /")                                \
    X(ReplaceAsterisk, "b29", "", Literal, false, "replacement for *")                             \
    X(ReplaceLess, "b2a", "", Literal, false, "replacement for <")                                 \
    X(ReplaceGreater, "b2b", "", Literal, false, "replacement for >")                              \
    X(ReplaceColon, "b2c", "", Literal, false, "replacement for :")                                \
    X(ReplaceQuestion, "b2d", "", Literal, false, "replacement for ?")                             \
    X(ReplaceQuote, "b2e", "", Literal, false, "replacement for the double quote")                 \
    X(ReplaceBar, "b2f", "", Literal, false, "replacement for |")                                  \
    X(ReplaceSpace, "b30", "", Literal, false, "replacement for a space")                          \
    X(FreedbServer, "ba1", "gnudb.gnudb.org", Literal, false, "freedb server")                     \
    X(ProxyServer, "ba3", "proxy:8080", Literal, false, "proxy server as host:port")               \
    X(ProxyUser, "ba4", "", Literal, false, "proxy user name")                                     \
    X(ProxyPassword, "ba5", "", Literal, true, "proxy password (never stored in the file)")        \
    X(Email, "ba6", "", Literal, false, "the user's e-mail address for freedb")                    \
    X(SoundFile, "b3d", "notify.wav", DataFolderFile, false, "the completion sound file")          \
    X(ConverterFolder, "b71", "", DesktopFolder, false, "folder shown in the converter")           \
    X(ConverterOutputFolder, "b41", "", Literal, false, "converter output folder")                 \
    X(ConverterFadeInLength, "b77", "2.0", Literal, false, "converter: fade-in length")            \
    X(ConverterFadeOutLength, "b79", "2.0", Literal, false, "converter: fade-out length")          \
    /* AccurateRip */                                                                              \
    X(AccurateRipServer, "d01", "www.accuraterip.com", Literal, false,                             \
      "AccurateRip server as host[:port]")

// X(name, code, kind, meaning)
#define VX_BINARY_CODES(X)                                                                         \
    X(WindowBounds, "c1e", Rect, "window bounds in the normal state")                              \
    X(AcmFormat, "b45", Binary, "the chosen system codec format block")                            \
    X(ListFont, "c13", Font, "font of the lists")                                                  \
    X(BrowserBounds, "b64", Rect, "database browser bounds in the normal state")

// Stored per drive, under "<drive name>_<code>".
#define VX_DRIVE_BOOL_CODES(X)                                                                     \
    X(SwapChannels, "b0d", false, "swap left and right channel")                                   \
    X(SwapByteOrder, "b0e", false, "swap byte order")                                              \
    X(NoOverflowCheck, "b15", true, "disable buffer overflow checking")                            \
    X(ApplyOffsets, "b0f", false, "apply the track offsets")

// Ends by expanding VX_DRIVE_OFFSET_CODES, which is defined below it. This works because a macro
// body is only expanded where it is used, in codes::, after both macros exist, so ReadOffset
// becomes a per-drive IntCode like the other rows here.
#define VX_DRIVE_INT_CODES(X)                                                                      \
    X(SectorsPerRead, "b0a", 12, 1, 255, "sectors per read")                                       \
    X(ReadModeCode, "b0b", 0, 0, 4, "read mode 0-4")                                               \
    X(TrackOffsetStart, "b10", 0, -150, 150, "track offset start, sectors")                        \
    X(TrackOffsetEnd, "b11", 0, -150, 150, "track offset end, sectors")                            \
    X(ReadSpeed, "b98", 0, 0, kAnyInt, "read speed, index into the drive's speed list")            \
    VX_DRIVE_OFFSET_CODES(X)

// read offset
#define VX_DRIVE_OFFSET_CODES(X)                                                                   \
    X(ReadOffset, "d08", 0, -5880, 5880, "read offset, stereo frames (samples)")

namespace codes {
// Each declare macro keeps the code, the default and, for ints, the bounds, but drops the meaning
// text. The constant takes the row's name, so the GridLines row becomes codes::GridLines.
#define VX_DECLARE_BOOL(name, code, def, meaning) inline constexpr BoolCode name{code, def};
// The bounds are passed through as written, so a row's min and max must be constant expressions,
// such as kNoMin or a literal.
#define VX_DECLARE_INT(name, code, def, lo, hi, meaning)                                           \
    inline constexpr IntCode name{code, def, lo, hi};
// The kind column must be a bare enumerator such as MusicFolder, because the macro prefixes it
// with TextDefault::.
#define VX_DECLARE_TEXT(name, code, def, kind, secret, meaning)                                    \
    inline constexpr TextCode name{code, def, TextDefault::kind, secret};
// As with text, the kind column is a bare ValueKind enumerator (Binary, Rect or Font) that the
// macro qualifies.
#define VX_DECLARE_BINARY(name, code, kind, meaning)                                               \
    inline constexpr BinaryCode name{code, ValueKind::kind};
// All six lists are expanded into the one namespace, so global and per-drive handles share it, and
// a name repeated in any two lists fails to compile. Only the declare macros are undefined
// afterwards; the list macros stay defined and can be expanded again.
VX_BOOL_CODES(VX_DECLARE_BOOL)
VX_INT_CODES(VX_DECLARE_INT)
VX_TEXT_CODES(VX_DECLARE_TEXT)
VX_BINARY_CODES(VX_DECLARE_BINARY)
VX_DRIVE_BOOL_CODES(VX_DECLARE_BOOL)
VX_DRIVE_INT_CODES(VX_DECLARE_INT)
#undef VX_DECLARE_BOOL
#undef VX_DECLARE_INT
#undef VX_DECLARE_TEXT
#undef VX_DECLARE_BINARY
} // namespace codes

// One row of the table, for listing and for setting values by code.
struct ValueCodeInfo {
    // The stored key, the same text as in the handle.
    const char* code;
    // Tells which handle type handle points to; check it before casting.
    ValueKind kind;
    // True for rows describing a per-drive option, whose stored key is prefixed by a drive name.
    bool perDrive;
    // The row's meaning text, which the codes:: constants do not keep.
    const char* meaning;
    // Untyped so one row type can hold any of the four handle types; it is cast back according to
    // kind.
    const void* handle; // the BoolCode/IntCode/TextCode/BinaryCode above
    const char* name;   // the handle's name in codes:: ("GridLines")
};

// Returned by const reference, so callers read one shared table rather than receiving a copy.
const std::vector<ValueCodeInfo>& AllValueCodes();
// By value code ("c16"), or by name in any case ("GridLines", "gridlines").
const ValueCodeInfo* FindValueCode(const char* codeOrName);

} // namespace vx
