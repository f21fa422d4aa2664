// vexcord-cli encoders, and resolving what "-e" names.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "encode/encoder_ids.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Parses the JSON from "encoders --json" in a child process. The id list is compared whole, so
// order counts, and the fixed indices below depend on it: flac is at 13.
TEST(CliEncoders, ListsEveryPluginWithIdsSubformatsAndFileFormats) {
    QProcess p;
    p.start(test::ProgramFolderPath() + "vexcord-cli", {"encoders", "--json"});
    // If the child times out after 30 seconds, the ASSERT stops the test before stdout is parsed.
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray encoders = root["encoders"].toArray();
    QStringList ids;
    for (const QJsonValue& v : encoders)
        ids << v.toObject()["id"].toString();
    // All but Monkey's Audio and TwinVQ, which have no encoder on this platform.
    EXPECT_EQ(ids,
              QStringList({"mp3", "mp3-shine", "mp4", "m4a", "aac", "wma8", "wma9", "vorbis", "wav",
                           "adpcm", "dualmono", "mp3wav", "aiff", "flac", "soundcard", "opus"}));
    // Position 13 in the array must also carry 13 in its own "index" field, so list order and
    // stored index agree.
    const QJsonObject flac = encoders[13].toObject();
    EXPECT_EQ(flac["index"].toInt(), 13);
    EXPECT_EQ(flac["subformats"].toArray()[5].toObject()["name"].toString(), "Level 5 (default)");
    const QJsonObject file =
        flac["subformats"].toArray()[0].toObject()["fileFormats"].toArray()[0].toObject();
    EXPECT_EQ(file["extension"].toString(), ".flac");
    EXPECT_TRUE(file["tagging"].toBool());
    EXPECT_EQ(root["systemCodecs"].toObject()["index"].toInt(), 0xFFFF);
    EXPECT_FALSE(root["systemCodecs"].toObject()["chosen"].toBool());
}

// Only the entry whose id is "flac" adds its subformat names.
TEST(CliEncoders, FlacListsTheVerifyingLevelsFirstThenTheSameWithoutVerifying) {
    QProcess p;
    p.start(test::ProgramFolderPath() + "vexcord-cli", {"encoders", "--json"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList names;
    for (const QJsonValue& e :
         QJsonDocument::fromJson(p.readAllStandardOutput()).object()["encoders"].toArray())
        if (e.toObject()["id"].toString() == "flac")
            for (const QJsonValue& s : e.toObject()["subformats"].toArray())
                names << s.toObject()["name"].toString();
    // Saved settings hold these indices: the first nine keep their meaning.
    EXPECT_EQ(names, QStringList({"Level 0 (fastest)", "Level 1", "Level 2", "Level 3", "Level 4",
                                  "Level 5 (default)", "Level 6", "Level 7", "Level 8 (smallest)",
                                  "No verify, level 0 (fastest)", "No verify, level 1",
                                  "No verify, level 2", "No verify, level 3", "No verify, level 4",
                                  "No verify, level 5", "No verify, level 6", "No verify, level 7",
                                  "No verify, level 8 (smallest)"}));
}

// Resolves "-e" values in this process against a host that loaded the plugins. The count of at
// least 16 makes every index used below exist.
TEST(ResolveEncoder, TakesAnIndexAShortIdOrANamePrefix) {
    EncoderHost host;
    host.LoadEncoderPlugins();
    ASSERT_GE(host.GetEncoderTable(nullptr), 16);
    EXPECT_EQ(ResolveEncoder(host, "3"), 3u);
    EXPECT_EQ(ResolveEncoder(host, "FLAC"), 13u);
    EXPECT_EQ(ResolveEncoder(host, "mp3-shine"), 1u);
    // Index 7 has the id "vorbis", so "ogg v" can only match as a case-blind prefix of its name.
    EXPECT_EQ(ResolveEncoder(host, "ogg v"), 7u) << "name prefix, any case";
    QString error;
    EXPECT_FALSE(ResolveEncoder(host, "99", &error));
    EXPECT_TRUE(error.contains("no encoder 99"));
    // The exact short id "aac" is taken at index 4 before any name prefix is tried.
    EXPECT_EQ(ResolveEncoder(host, "AAC"), 4u) << "the short id wins over name prefixes";
    // A prefix shared by more than one name gives no result and an error, not the first match.
    EXPECT_FALSE(ResolveEncoder(host, "MP3 (", &error));
    EXPECT_TRUE(error.contains("more than one"));
    EXPECT_FALSE(ResolveEncoder(host, "nothing-like-it", &error));
}

} // namespace
} // namespace vx
