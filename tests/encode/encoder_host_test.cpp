// The host's loading rules, with small test plug-ins placed under the table's names.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "encode/encoder_host.h"
#include "support/temp_home.h"

namespace vx {
namespace {

QString testPlugin(const char* variant) {
    // VEXCORD_TEST_PLUGIN_DIR is a macro naming the folder of the built test plug-ins, joined to
    // the variant name.
    return QStringLiteral(VEXCORD_TEST_PLUGIN_DIR "/%1.so").arg(QLatin1String(variant));
}

// A program folder holding the given variants under the given table names.
std::string folderWith(std::initializer_list<std::pair<const char*, const char*>> files) {
    // Each call makes a new folder, so tests never see one another's plug-ins. A failed copy is
    // reported, but the folder is still returned.
    const QString folder = test::MakeTempFolder(QStringLiteral("plugins"));
    for (const auto& [name, variant] : files)
        EXPECT_TRUE(QFile::copy(testPlugin(variant), folder + QLatin1String(name))) << name;
    return folder.toStdString();
}

TEST(LoadEncoderPlugins, AcceptsByTheEntryPointRulesAndIndexesByLoadedPosition) {
    EncoderHost host;
    // The file names chosen here decide the load order. Only accepted plug-ins take an index,
    // which is why xa_vorbis.so becomes index 1.
    host.LoadEncoderPlugins(folderWith({{"xa_mp3.so", "tp_plugin_names"},
                                        {"xa_fhgmp3.so", "tp_no_compress"},
                                        {"xa_mpeg4.so", "tp_init_false"},
                                        {"xa_vorbis.so", "tp_good"},
                                        {"xa_pcmwav.so", "tp_configure"}}),
                            false);
    const ACDIDRIVER* table = nullptr;
    // Three of the five load; tp_no_compress and tp_init_false are left out.
    ASSERT_EQ(host.GetEncoderTable(&table), 3);
    // Only ACDPlugIn_ names: accepted. ACD2_Initialize without ACD2_Compress: rejected, and
    // its complete ACDPlugIn_ set is not tried. Initialize false: no index taken.
    EXPECT_EQ(host.EncoderName(0), QStringLiteral("Old names"));
    EXPECT_EQ(host.EncoderName(1), QStringLiteral("Good"));
    EXPECT_EQ(host.EncoderName(2), QStringLiteral("Configurable"));
    EXPECT_EQ(host.LoadedNames(),
              (std::vector<std::string>{"xa_mp3.so", "xa_vorbis.so", "xa_pcmwav.so"}));
    EXPECT_TRUE(table[1].path.ends_with("/xa_vorbis.so"));
    EXPECT_NE(table[0].module, nullptr);
    // Optional entries are reported per loaded index, and kAcmEncoderIndex reports neither init
    // entry.
    EXPECT_TRUE(host.HasInitCompress2(0));
    EXPECT_FALSE(host.HasInitCompress3(1));
    EXPECT_FALSE(host.HasConfigure(1));
    EXPECT_TRUE(host.HasConfigure(2));
    EXPECT_FALSE(host.HasInitCompress2(kAcmEncoderIndex));
    EXPECT_FALSE(host.HasInitCompress3(kAcmEncoderIndex));
}

TEST(LoadEncoderPlugins, WmaSlotsLoadOnlyWhenWmaIsAvailable) {
    // Both files sit under the winmedia slot names, which load only when the second argument to
    // LoadEncoderPlugins is true; otherwise the table stays empty.
    const std::string folder =
        folderWith({{"xa_winmedia8.so", "tp_good"}, {"xa_winmedia9.so", "tp_configure"}});
    EncoderHost without;
    without.LoadEncoderPlugins(folder, false);
    EXPECT_EQ(without.GetEncoderTable(nullptr), 0);
    EXPECT_FALSE(without.IsWmaAvailable());
    EncoderHost with;
    with.LoadEncoderPlugins(folder, true);
    EXPECT_EQ(with.LoadedNames(), (std::vector<std::string>{"xa_winmedia8.so", "xa_winmedia9.so"}));
    EXPECT_TRUE(with.IsWmaAvailable());
}

TEST(LoadEncoderPlugins, AnEmptyFolderGivesAnEmptyTable) {
    EncoderHost host;
    // An empty folder loads nothing. Index 0 then has an empty name, and opening it returns
    // ACD_INVALID_PARAMETERS.
    host.LoadEncoderPlugins(test::MakeTempFolder().toStdString(), true);
    EXPECT_EQ(host.GetEncoderTable(nullptr), 0);
    EXPECT_EQ(host.EncoderName(0), QString());
    EncoderHandle h = nullptr;
    EXPECT_EQ(host.OpenEncoder(0, test::MakeTempFolder() + "x", 0, 0, 0, &h),
              ACD_INVALID_PARAMETERS);
}

TEST(ConfigureEncoder, ReinitialisesAndTakesTheNewDescription) {
    EncoderHost host;
    host.LoadEncoderPlugins(
        folderWith({{"xa_mp3.so", "tp_good"}, {"xa_fhgmp3.so", "tp_configure"}}), false);
    ASSERT_EQ(host.GetEncoderTable(nullptr), 2);
    // ConfigureEncoder returns true for a plug-in without a Configure entry as well. For the
    // configurable one, the changed name shows that the description is read again afterwards.
    EXPECT_TRUE(host.ConfigureEncoder(0)) << "without Configure only re-initialises";
    EXPECT_TRUE(host.ConfigureEncoder(1));
    EXPECT_EQ(host.EncoderName(1), QStringLiteral("Configurable (configured)"));
}

TEST(EncoderInstance, IsAPrivateCopyWithItsOwnState) {
    EncoderHost host;
    host.LoadEncoderPlugins(folderWith({{"xa_mp3.so", "tp_configure"}}), false);
    ASSERT_EQ(host.GetEncoderTable(nullptr), 1);
    const std::string runtime = test::MakeTempFolder(QStringLiteral("run")).toStdString();
    // Each instance loads from its own copy of the plug-in file in the runtime folder. Two
    // instances of one index therefore differ in path, module and entry addresses, both from each
    // other and from the table entry.
    ACDI a, b;
    ASSERT_TRUE(host.CreateEncoderInstance(a, 0, runtime));
    ASSERT_TRUE(host.CreateEncoderInstance(b, 0, runtime));
    EXPECT_NE(a.path, b.path);
    const QString name = QString::fromStdString(a.path).section('/', -1);
    // Copies are named tmp, eight uppercase hex digits and .so, the same pattern
    // DeleteStaleEncoderCopies matches.
    EXPECT_TRUE(QRegularExpression("^tmp[0-9A-F]{8}\\.so$").match(name).hasMatch())
        << name.toStdString();
    EXPECT_NE(a.module, host.Table()[0].module);
    EXPECT_NE(a.module, b.module);
    ASSERT_NE(a.Compress, nullptr);
    EXPECT_NE(a.Compress, host.Table()[0].Compress) << "the copy runs its own code and state";

    // The copy encodes on its own.
    const QString base = QString::fromStdString(runtime) + "out";
    void* h = nullptr;
    // The instance's entry pointers are called directly for one InitCompress, Compress,
    // DeinitCompress cycle, and the plug-in reports <base>.pcm as its output name.
    ASSERT_EQ(a.InitCompress(base.toUtf8().constData(), 0, 0, 0, &h), 0);
    const char pcm[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(a.Compress(pcm, 8, h), 0);
    char out[ACD_OUTPUT_NAME_SIZE];
    EXPECT_EQ(a.DeinitCompress(1, out, h), 0);
    EXPECT_EQ(QString::fromUtf8(out), base + ".pcm");

    const std::string copy = a.path;
    // Release removes the copy file and sets module to nullptr.
    EncoderHost::ReleaseEncoderInstance(a);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(copy)));
    EXPECT_EQ(a.module, nullptr);
    EncoderHost::ReleaseEncoderInstance(b);
}

TEST(EncoderInstance, CopiesLeftBehindAreDeletedAndNothingElse) {
    const QString folder = test::MakeTempFolder(QStringLiteral("stale"));
    // Only names matching tmp, eight hex digits and .so are removed; keep.so and tmp.txt differ in
    // form or extension and stay.
    for (const char* name : {"tmp0000ABCD.so", "tmpDEADBEEF.so", "keep.so", "tmp.txt"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    DeleteStaleEncoderCopies(folder.toStdString());
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, QStringList({"keep.so", "tmp.txt"}));
}

TEST(EncoderInstance, UnknownIndexFails) {
    EncoderHost host;
    ACDI instance;
    // A host that has loaded nothing has no index 0, so creating an instance fails.
    EXPECT_FALSE(host.CreateEncoderInstance(instance, 0, test::MakeTempFolder().toStdString()));
}

TEST(EncoderPluginFileNames, KeepTheLoadOrder) {
    const auto names = EncoderPluginFileNames();
    // The list holds 18 names in a fixed order, and the entry at index 5 carries a disabled_
    // prefix.
    ASSERT_EQ(names.size(), 18u);
    EXPECT_EQ(names[0], "xa_mp3.so");
    EXPECT_EQ(names[5], "disabled_xa_winmedia8.so");
    EXPECT_EQ(names[13], "xa_ape.so");
    EXPECT_EQ(names[16], "xa_sndcard.so");
    EXPECT_EQ(names[17], "xa_opus.so");
}

} // namespace
} // namespace vx
