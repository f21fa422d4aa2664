// The output-format choice: lists from the plug-ins, the tagging boxes, saved indices.

#include <QFile>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// The real plug-ins from the program folder.
const EncoderHost& host() {
    // The host is loaded once from the default program folder and kept for the run. Tests find
    // plug-ins by file name through indexOf, because the set that loads decides their indices.
    static EncoderHost* h = [] {
        auto* made = new EncoderHost;
        made->LoadEncoderPlugins();
        return made;
    }();
    return *h;
}

// Returns the position of <stem>.so in the load order, or -1 if that plug-in did not load.
int indexOf(const char* stem) {
    const auto& names = host().LoadedNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == std::string(stem) + ".so")
            return static_cast<int>(i);
    return -1;
}

std::unique_ptr<TSettings> freshSettings() {
    // Each test gets a settings file in a new temp folder, so saved values never carry over
    // between tests.
    return std::make_unique<TSettings>(test::MakeTempFolder(QStringLiteral("cfg")) + "s.conf");
}

TEST(FormatLists, ComeFromThePluginDescriptions) {
    const QStringList encoders = EncoderNames(host());
    // There is one name per loaded table entry, in table order.
    ASSERT_EQ(encoders.size(), static_cast<int>(host().Table().size()));
    const int mp3 = indexOf("xa_mp3");
    ASSERT_GE(mp3, 0);
    EXPECT_EQ(encoders[mp3], QStringLiteral("MP3 (LAME)"));
    const QStringList subformats = SubformatNames(host(), static_cast<uint32_t>(mp3));
    EXPECT_EQ(subformats.value(2), QStringLiteral("VBR V2 (~190 kbit/s)"));
    EXPECT_EQ(FileFormatExtensions(host(), static_cast<uint32_t>(mp3), 2), QStringList{".mp3"});
    // An unknown encoder index gives an empty list rather than an error.
    EXPECT_TRUE(SubformatNames(host(), 999).isEmpty());
    const int flac = indexOf("xa_flacenc");
    EXPECT_EQ(SubformatNames(host(), static_cast<uint32_t>(flac)).value(5),
              QStringLiteral("Level 5 (default)"));
}

TEST(TagOptions, FollowTheFileFormat) {
    // The third field decides tagging, and 0 turns it off. With tagging on, .mp3 gets a V1 box
    // plus a visible V2 box, while .ogg gets one box captioned "Enable ID3".
    FileFormatInfo mp3{0, ".mp3", 1}, ogg{0, ".ogg", 1}, untagged{0, ".wav", 0};
    const TagOptions a = TagOptionsFor(&mp3);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.v1Caption, QStringLiteral("Enable ID3 V1"));
    EXPECT_TRUE(a.v2Visible);
    const TagOptions b = TagOptionsFor(&ogg);
    EXPECT_TRUE(b.enabled);
    EXPECT_EQ(b.v1Caption, QStringLiteral("Enable ID3"));
    EXPECT_FALSE(b.v2Visible);
    EXPECT_FALSE(TagOptionsFor(&untagged).enabled);
    EXPECT_FALSE(TagOptionsFor(nullptr).enabled);
}

TEST(NormalizeAllowed, NotInSingleFileMode) {
    // Of modes 0, 1 and 2, only 1 returns false.
    EXPECT_TRUE(NormalizeAllowed(0));
    EXPECT_FALSE(NormalizeAllowed(1));
    EXPECT_TRUE(NormalizeAllowed(2));
}

TEST(RipperFormatSelection, SavedIndicesOutOfRangeLeaveTheFirstEncoder) {
    auto settings = freshSettings();
    // 77 lies past the table, so encoder and subformat fall back to 0, and the saved FormatPage of
    // 1 gives the System tab.
    settings->Write(codes::EncoderIndex, 77);
    settings->Write(codes::SubformatIndex, 3);
    settings->Write(codes::FormatPage, 1);
    RipperFormatSelection sel(host(), nullptr);
    sel.Restore(*settings);
    EXPECT_EQ(sel.Encoder(), 0);
    EXPECT_EQ(sel.Subformat(), 0);
    EXPECT_EQ(sel.Tab(), FormatTab::System);
}

TEST(RipperFormatSelection, RestoresAndSavesTheChoice) {
    auto settings = freshSettings();
    const int vorbis = indexOf("xa_vorbis");
    settings->Write(codes::EncoderIndex, vorbis);
    settings->Write(codes::SubformatIndex, 5);
    RipperFormatSelection sel(host(), nullptr);
    sel.Restore(*settings);
    EXPECT_EQ(sel.Encoder(), vorbis);
    EXPECT_EQ(sel.Subformat(), 5);
    // With no FormatPage saved, the tab is Integrated.
    EXPECT_EQ(sel.Tab(), FormatTab::Integrated);
    // Ogg: one box "Enable ID3".
    EXPECT_EQ(sel.Tagging().v1Caption, QStringLiteral("Enable ID3"));
    EXPECT_FALSE(sel.Tagging().v2Visible);
    const EncoderSelection e = sel.Selection();
    EXPECT_EQ(e.plugin, static_cast<uint32_t>(vorbis));
    EXPECT_EQ(e.subformat, 5);
    EXPECT_EQ(e.fileFormat, 0);

    // Selecting another encoder resets the subformat to 0 before 8 is chosen, and Save writes both
    // indices back.
    sel.SelectEncoder(indexOf("xa_flacenc"));
    EXPECT_EQ(sel.Subformat(), 0) << "a new encoder starts at its first subformat";
    sel.SelectSubformat(8);
    sel.Save(*settings);
    EXPECT_EQ(settings->Read(codes::EncoderIndex), indexOf("xa_flacenc"));
    EXPECT_EQ(settings->Read(codes::SubformatIndex), 8);
}

TEST(RipperFormatSelection, TheSoundCardDisablesTheOutputControls) {
    RipperFormatSelection sel(host(), nullptr);
    const int card = indexOf("xa_sndcard");
    ASSERT_GE(card, 0);
    // On the Integrated tab the sound-card plug-in turns off the output controls and tagging.
    // Switching to the System tab turns the controls back on.
    sel.SelectEncoder(card);
    EXPECT_FALSE(sel.OutputControlsEnabled());
    EXPECT_FALSE(sel.Tagging().enabled);
    sel.SelectTab(FormatTab::System);
    EXPECT_TRUE(sel.OutputControlsEnabled());
}

TEST(RipperFormatSelection, TheSystemTabNeedsAChosenFormat) {
    auto settings = freshSettings();
    SystemCodecs codecs;
    // The fresh settings hold no chosen format, so the System tab starts with extraction off and
    // the placeholder label.
    codecs.LoadAcmFormat(*settings);
    RipperFormatSelection sel(host(), &codecs);
    sel.SelectTab(FormatTab::System);
    EXPECT_FALSE(sel.ExtractEnabled());
    EXPECT_FALSE(sel.HasSelection());
    EXPECT_EQ(sel.AcmTagLabel(), QStringLiteral("<no format selected>"));
    EXPECT_FALSE(sel.Tagging().enabled);
    const auto formats = EnumerateSystemCodecFormats();
    // The test picks the first enumerated codec format whose first format byte is 0x55 and fails
    // if the machine offers none.
    const auto mp3 = std::find_if(formats.begin(), formats.end(), [](const SystemCodecFormat& f) {
        return uint8_t(f.format[0]) == 0x55;
    });
    ASSERT_NE(mp3, formats.end());
    // sel keeps the pointer to codecs given at construction, so choosing a format there changes
    // what sel reports without any call on sel.
    ASSERT_TRUE(codecs.ChooseAcmFormat(*settings, *mp3));
    EXPECT_TRUE(sel.ExtractEnabled());
    EXPECT_EQ(sel.AcmTagLabel(), mp3->tagName);
    EXPECT_EQ(sel.AcmFormatLabel(), mp3->formatName);
    // The system-codec choice is reported under kAcmEncoderIndex rather than a plug-in index.
    EXPECT_EQ(sel.Selection().plugin, kAcmEncoderIndex);
    // A bare MP3 stream: both ID3 boxes.
    EXPECT_TRUE(sel.Tagging().enabled);
    EXPECT_TRUE(sel.Tagging().v2Visible);
}

TEST(RipperFormatSelection, ConfigureKeepsTheSubformat) {
    const QString folder = test::MakeTempFolder(QStringLiteral("cfgplug"));
    // The configurable test plug-in stands under the first table name, so it loads at index 0.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEXCORD_TEST_PLUGIN_DIR "/tp_configure.so"),
                            folder + "xa_mp3.so"));
    EncoderHost configurable;
    configurable.LoadEncoderPlugins(folder.toStdString(), false);
    RipperFormatSelection sel(configurable, nullptr);
    sel.SelectEncoder(0);
    sel.SelectSubformat(1);
    EXPECT_TRUE(sel.ConfigureEnabled());
    // Configure goes through the host passed in, whose description then changes, and the selected
    // subformat 1 survives it.
    ASSERT_TRUE(sel.Configure(configurable));
    EXPECT_EQ(sel.Subformat(), 1);
    EXPECT_EQ(configurable.EncoderName(0), QStringLiteral("Configurable (configured)"));
}

TEST(ConverterFormatSelection, UsesTheFirstFileFormat) {
    auto settings = freshSettings();
    // The converter uses its own settings keys, separate from the ripper's EncoderIndex and
    // SubformatIndex.
    settings->Write(codes::ConverterEncoder, indexOf("xa_opus"));
    settings->Write(codes::ConverterFormat, 99);
    ConverterFormatSelection sel(host());
    sel.Restore(*settings);
    EXPECT_EQ(sel.Encoder(), indexOf("xa_opus"));
    EXPECT_EQ(sel.Subformat(), 0) << "a subformat index out of range is ignored";
    EXPECT_EQ(sel.OutputExtension(), QStringLiteral(".opus"));
    EXPECT_TRUE(sel.OutputFolderEnabled());
    sel.SelectSubformat(2);
    sel.Save(*settings);
    // Save writes the converter's subformat under ConverterFormat.
    EXPECT_EQ(settings->Read(codes::ConverterFormat), 2);
}

} // namespace
} // namespace vx
