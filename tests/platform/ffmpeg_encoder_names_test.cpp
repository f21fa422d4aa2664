// The encoder names libavcodec offers, kept between runs so that start-up need not load
// FFmpeg: the kept list answers only while everything it was learnt from is unchanged.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/child_process.h"
#include "platform/ffmpeg_encoder_names.h"
#include "platform/folders.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace vx {
namespace {

using Source = FfmpegEncoderNames::Source;

// A name written into the kept list by the tests alone, so finding it proves the answer came from
// that list.
constexpr const char* kPlanted = "planted_by_the_test";

// Makes a new list file in its own temporary folder. The first reader finds no list, so it asks
// the module, answers from it, and writes the list that later readers use.
QString freshList() {
    const QString file = test::MakeTempFolder(QStringLiteral("names")) + "ffmpeg-encoders";
    FfmpegEncoderNames names(file.toStdString());
    EXPECT_TRUE(names.Has("pcm_s16le"));
    EXPECT_EQ(names.From(), Source::Module);
    return file;
}

// Rewrites the kept list line by line.
void editList(const QString& file, const std::function<void(QStringList&)>& edit) {
    // If the list ends with a newline, split leaves an empty last element, and join turns it back
    // into that newline.
    QStringList lines = QString::fromUtf8(test::ReadFileBytes(file)).split('\n');
    edit(lines);
    test::WriteFileBytes(file, lines.join('\n').toUtf8());
}

// The "file" line of the kept list whose path matches.
qsizetype fileLine(const QStringList& lines, const QString& pathPattern) {
    // Returns the index of the first matching file line, or -1 after recording a test failure;
    // callers check for -1 before indexing.
    const QRegularExpression path(pathPattern);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith("file ") && path.match(lines[i]).hasMatch())
            return i;
    ADD_FAILURE() << "no file line for " << pathPattern.toStdString();
    return -1;
}

// Patterns for the file lines the list records: the module's file, a folder (a path ending with a
// slash), libavcodec with any suffix of digits and dots, and the dynamic loader's cache.
const QString kModuleLine = QStringLiteral("/vexcord_ffmpeg\\.so$");
const QString kFolderLine = QStringLiteral("/$");
const QString kLibavcodecLine = QStringLiteral("/libavcodec\\.so[.0-9]*$");
const QString kLoaderCacheLine = QStringLiteral("/ld\\.so\\.cache$");

TEST(FfmpegEncoderNames, TheModuleIsAskedOnceAndTheKeptListAnswersAfterwards) {
    const QString file = freshList();
    ASSERT_TRUE(QFile::exists(file));
    // A second reader finds the list that freshList wrote and answers from it without asking the
    // module.
    FfmpegEncoderNames names(file.toStdString());
    EXPECT_TRUE(names.Has("pcm_s16le"));
    EXPECT_TRUE(names.Has("flac"));
    EXPECT_FALSE(names.Has("no_such_encoder"));
    EXPECT_EQ(names.From(), Source::KeptList);

    // A name only the kept list holds proves where the answer came from.
    editList(file, [](QStringList& lines) {
        // Inserting before the last element keeps the planted line ahead of the trailing empty
        // element.
        lines.insert(lines.size() - 1, "encoder planted_by_the_test");
    });
    FfmpegEncoderNames planted(file.toStdString());
    EXPECT_TRUE(planted.Has(kPlanted));
    EXPECT_EQ(planted.From(), Source::KeptList);
}

// One way the kept list can go out of date. The name also names the test instance.
struct Change {
    const char* name;
    std::function<void(QStringList&)> edit;
    const char* librarySearchPath = nullptr; // set while the names are read
};

// Lets GoogleTest print a parameter by its name instead of its raw bytes.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

// A recorded identity that no file has.
void forgeIdentity(QStringList& lines, const QString& pathPattern) {
    // Nothing is changed when there is no such line, since fileLine has already recorded the
    // failure.
    const qsizetype i = fileLine(lines, pathPattern);
    if (i < 0)
        return;
    const QStringList fields = lines[i].split(' ');
    // A file line reads "file", then five identity fields (device, inode, size, modification
    // seconds and nanoseconds, as rootIdentityLine builds them), then the path. The identity
    // becomes 1 2 3 4 5, and joining the fields from the seventh on keeps a path with spaces
    // whole.
    lines[i] = "file 1 2 3 4 5 " + fields.mid(6).join(' ');
}

class FfmpegEncoderNamesStale : public ::testing::TestWithParam<Change> {};

TEST_P(FfmpegEncoderNamesStale, TheModuleIsAskedAgainAndTheListWrittenAnew) {
    const Change& c = GetParam();
    const QString file = freshList();
    // The planted name goes in before the change, so finding it afterwards would show the
    // out-of-date list was believed.
    editList(file, [](QStringList& lines) {
        lines.insert(lines.size() - 1, "encoder planted_by_the_test");
    });
    editList(file, c.edit);
    // The old search path is copied because the pointer from getenv may not survive setenv. It is
    // restored only after both readers, so the second reader also sees the changed path.
    const char* oldPath = std::getenv("LD_LIBRARY_PATH");
    const std::string restore = oldPath ? oldPath : "";
    if (c.librarySearchPath)
        setenv("LD_LIBRARY_PATH", c.librarySearchPath, 1);
    // The first reader must reject the list, ask the module and rewrite the list; the second
    // reader must then accept the rewritten list.
    FfmpegEncoderNames names(file.toStdString());
    EXPECT_FALSE(names.Has(kPlanted));
    EXPECT_TRUE(names.Has("pcm_s16le"));
    EXPECT_EQ(names.From(), Source::Module);
    FfmpegEncoderNames again(file.toStdString());
    EXPECT_TRUE(again.Has("pcm_s16le"));
    EXPECT_EQ(again.From(), Source::KeptList) << "the new list holds";
    if (oldPath)
        setenv("LD_LIBRARY_PATH", restore.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

// Each case changes one thing the list depends on. The cases are forged identities for the module,
// the program folder and libavcodec; a recorded loader cache path that no longer exists; a missing
// module line; a damaged header; a list cut after its first line; and a different library search
// path with the list left as it was.
INSTANTIATE_TEST_SUITE_P(
    Changes, FfmpegEncoderNamesStale,
    ::testing::Values(
        Change{"TheModuleWasReplaced", [](QStringList& l) { forgeIdentity(l, kModuleLine); }},
        Change{"TheProgramFolderChanged", [](QStringList& l) { forgeIdentity(l, kFolderLine); }},
        Change{"LibavcodecWasReplaced", [](QStringList& l) { forgeIdentity(l, kLibavcodecLine); }},
        Change{"ARecordedFileIsGone",
               [](QStringList& l) {
                   const qsizetype i = fileLine(l, kLoaderCacheLine);
                   if (i >= 0)
                       l[i] += ".gone";
               }},
        Change{"TheListNamesNoModule",
               [](QStringList& l) {
                   const qsizetype i = fileLine(l, kModuleLine);
                   if (i >= 0)
                       l.removeAt(i);
               }},
        Change{"TheListIsDamaged", [](QStringList& l) { l[0] = "something else"; }},
        Change{"TheListIsCutShort", [](QStringList& l) { l = l.mid(0, 1); }},
        Change{"TheLibrarySearchPathChanged", [](QStringList&) {}, "/nowhere/lib"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reports whether any mapping of this process names the library, by scanning /proc/self/maps line
// by line for the substring.
bool mapped(const char* library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

TEST(FfmpegEncoderNames, TheHelperLearnsTheNamesSoThisProcessNeverLoadsFfmpeg) {
    // The check below only means something if libavcodec was absent when this test started.
    if (mapped("libavcodec"))
        GTEST_SKIP() << "an earlier test in this process loaded FFmpeg";
    // freshList reports the names as coming from the module, yet libavcodec must not be mapped
    // here afterwards, so the names were learnt outside this process.
    const QString file = freshList();
    EXPECT_FALSE(mapped("libavcodec")) << "FFmpeg cannot be unloaded: it must not come in";
    FfmpegEncoderNames again(file.toStdString());
    EXPECT_TRUE(again.Has("flac"));
    EXPECT_EQ(again.From(), Source::KeptList);
}

TEST(FfmpegEncoderNames, TheHelperRefusesAnythingButOneListFile) {
    // The helper is run from the library folder, first with no argument and then with two, and
    // must exit with status 2 both times.
    const std::string helper = LibraryFolder() + kFfmpegEncodersHelper;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{helper}, std::vector<std::string>{helper, "a", "b"}}) {
        std::string error;
        std::optional<ChildProcess> child = ChildProcess::Start(args, error);
        ASSERT_TRUE(child) << error;
        EXPECT_EQ(child->Wait(), 2);
    }
}

// A list names "/" as its module here, which always exists; its identity is read afresh.
std::string listNaming(const std::string& body) {
    // A header and an empty "path" line, matching the empty search path that parse passes below.
    return std::string("Vexcord FFmpeg encoders 1\npath \n") + body;
}

std::string rootIdentityLine() {
    // The identity of "/" from stat, in the form the list stores: device, inode, size,
    // modification seconds and nanoseconds, then the path. It is read afresh on each call so it
    // matches the root as it is now.
    struct stat st {};
    EXPECT_EQ(::stat("/", &st), 0);
    return "file " + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino) + ' ' +
           std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + ' ' +
           std::to_string(st.st_mtim.tv_nsec) + " /\n";
}

TEST(FfmpegEncoderNames, OnlyAWholeListWithinItsBoundsIsBelieved) {
    const std::string root = rootIdentityLine();
    // Reads a list as if the module were "/" and the library search path were empty, returning the
    // names or nothing.
    const auto parse = [](const std::string& text) { return ParseKeptEncoderList(text, "/", ""); };
    ASSERT_TRUE(parse(listNaming(root + "encoder flac\n")));
    EXPECT_EQ(*parse(listNaming(root + "encoder flac\nencoder aac\n")),
              (std::set<std::string>{"aac", "flac"}));

    struct Bad {
        const char* why;
        std::string text;
    };
    // Each text fails for one reason. The reasons are no text at all; a different header number; a
    // search path other than the empty one expected; no file line for the module; a module
    // identity that differs from the root's; a file line missing fields; an unknown line; an empty
    // or 65-character encoder name; kMaxKeptListBytes newlines on top of the header; and a header
    // with a NUL inside, which the explicit length keeps where a plain const char* constructor
    // would stop.
    const std::vector<Bad> bad = {
        {"empty", ""},
        {"another header", "Vexcord FFmpeg encoders 2\npath \n" + root},
        {"another search path", "Vexcord FFmpeg encoders 1\npath /x\n" + root},
        {"no module named", listNaming("encoder flac\n")},
        {"a file that changed", listNaming("file 1 2 3 4 5 /\nencoder flac\n")},
        {"a file line cut short", listNaming(root + "file 1 2 /\n")},
        {"an unknown line", listNaming(root + "something\n")},
        {"an empty name", listNaming(root + "encoder \n")},
        {"an overlong name", listNaming(root + "encoder " + std::string(65, 'a') + "\n")},
        {"too large", listNaming(root + std::string(kMaxKeptListBytes, '\n'))},
        {"a NUL in the header", std::string("Vexcord FFmpeg\0encoders 1\npath \n", 33) + root},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(parse(b.text)) << b.why;
}

TEST(FfmpegEncoderNames, AListThatCannotBeKeptStillAnswers) {
    // Below a plain file: no folder can be made there.
    const QString blocker = test::MakeTempFolder(QStringLiteral("blocked")) + "file";
    test::WriteFileBytes(blocker, "not a folder");
    const std::string file = (blocker + "/sub/ffmpeg-encoders").toStdString();
    FfmpegEncoderNames names(file);
    EXPECT_TRUE(names.Has("pcm_s16le"));
    EXPECT_EQ(names.From(), Source::Module);
    // With no list kept, each reader asks the module again and still gets the names.
    FfmpegEncoderNames again(file);
    EXPECT_TRUE(again.Has("pcm_s16le"));
    EXPECT_EQ(again.From(), Source::Module);
}

} // namespace
} // namespace vx
