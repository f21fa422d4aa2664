// The settings dialog on the offscreen platform: every value through the settings store and
// back, the pages, the reading limits, Apply's rules, and the lists' look shown at once.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/reader_fixture.h"
#include "gui/settings_form.h"
#include "naming/companion_lists.h"
#include "naming/output_paths.h"
#include "naming/reserved_characters.h"
#include "platform/folders.h"
#include "support/temp_home.h"

namespace vx {
namespace {

// Each test gets a fresh settings store in a temporary folder and one reader opened on a one-track
// audio image, so per-drive values are kept under that reader's name.
class SettingsFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::MakeTempFolder("settings") + "Vexcord 6.conf";
        settings = std::make_unique<TSettings>(path);
        image::ImageDisc disc;
        disc.tracks = {test::AudioTrack(60, 1)};
        // ASSERT_FALSE ends SetUp when no reader opens on the image; readers keeps ownership and
        // reader only borrows the first one.
        readers = test::OpenReadersWith(test::WriteImage(disc));
        ASSERT_FALSE(readers.empty());
        reader = readers.front().get();
        // Removes any saved server list from the user's config folder, so ApplyRules sees the list
        // its own Apply writes and not one left by an earlier run.
        QFile::remove(QString::fromStdString(UserConfigFolder()) + kFreedbServerList);
    }

    // A null drive falls back to the fixture's reader, so the no-reader case has to build the form
    // directly. The look passed in is read from the store, which is how a reopened dialog picks up
    // what Apply stored.
    std::unique_ptr<TSettingsForm> open(int page = TSettingsForm::LastShown, CDR* drive = nullptr) {
        auto form = std::make_unique<TSettingsForm>(*settings, drive ? drive : reader, page, false,
                                                    ReadListLook(*settings));
        form->show();
        return form;
    }
    // A missing child is reported as a non-fatal failure naming the widget, and null is still
    // returned.
    template <typename T> static T* find(QWidget* form, const char* name) {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QString path;
    std::unique_ptr<TSettings> settings;
    std::vector<std::unique_ptr<CDR>> readers;
    CDR* reader = nullptr;
};

// Every check box is flipped, every text field set, and the spin and combo boxes moved off their
// defaults; after OK, the store, a fresh store on the same file and a reopened dialog must all
// agree.
TEST_F(SettingsFormTest, EveryValueGoesThroughTheStoreAndComesBack) {
    const QString drive = reader->Name();
    // Pairs a check box's object name with a reader of the setting it writes; per-drive settings
    // are read under the drive name.
    struct Box {
        const char* name;
        std::function<bool()> stored;
    };
    // Each box is flipped from what it shows; the store must then hold the flipped value.
    const std::vector<Box> boxes = {
        {"HigherPriority", [&] { return settings->Read(codes::HighPriority); }},
        {"PlaySoundAtTheEnd", [&] { return settings->Read(codes::PlaySound); }},
        {"EjectDisc", [&] { return settings->Read(codes::EjectWhenDone); }},
        {"CDText", [&] { return settings->Read(codes::AutoCdText); }},
        {"AccurateRip", [&] { return settings->Read(codes::AccurateRipVerify); }},
        {"RipLog", [&] { return settings->Read(codes::WriteRipLog); }},
        {"gridLinesCheck", [&] { return settings->Read(codes::GridLines); }},
        {"checkBoxesCheck", [&] { return settings->Read(codes::TrackCheckBoxes); }},
        {"ConvertSpace", [&] { return settings->Read(codes::ConvertSpaces); }},
        {"Lowercase", [&] { return settings->Read(codes::LowerCaseNames); }},
        {"UseFreedb", [&] { return settings->Read(codes::AutoFreedb); }},
        {"Proxy", [&] { return settings->Read(codes::UseProxy); }},
        {"TrackOffset", [&] { return settings->Read(drive, codes::ApplyOffsets); }},
        {"Swap", [&] { return settings->Read(drive, codes::SwapChannels); }},
        {"DisableOverflow", [&] { return settings->Read(drive, codes::NoOverflowCheck); }},
        {"Reverse", [&] { return settings->Read(drive, codes::SwapByteOrder); }},
        {"KeepDamaged", [&] { return settings->Read(codes::KeepDamagedTracks); }},
    };
    // Pairs a line edit with the text typed into it and a reader of the stored value.
    struct Text {
        const char* name;
        QString value;
        std::function<QString()> stored;
    };
    const std::vector<Text> texts = {
        {"WhatSound", "/tmp/done.wav", [&] { return settings->Read(codes::SoundFile); }},
        {"illegal1", "-", [&] { return settings->Read(codes::ReplaceSlash); }},
        {"illegal4", "]", [&] { return settings->Read(codes::ReplaceGreater); }},
        {"illegal8", "!", [&] { return settings->Read(codes::ReplaceBar); }},
        {"illegal9", "_", [&] { return settings->Read(codes::ReplaceSpace); }},
        {"ProxyServer", "cache.example:3128", [&] { return settings->Read(codes::ProxyServer); }},
        {"ProxyUsername", "me", [&] { return settings->Read(codes::ProxyUser); }},
        {"ProxyPassword", "s3cret", [&] { return settings->Read(codes::ProxyPassword); }},
        {"EMail", "me@example.org", [&] { return settings->Read(codes::Email); }},
        {"AccurateRipServer", "ar.example.net:8080",
         [&] { return settings->Read(codes::AccurateRipServer); }},
    };
    // Remembers the value each box was set to, so the checks hold whatever the defaults were.
    std::map<std::string, bool> flipped;
    {
        // The scope destroys the dialog after OK, before the store is checked.
        auto form = open();
        // Apply starts disabled on an unchanged dialog and must turn on once any box changes.
        EXPECT_FALSE(form->ApplyButton()->isEnabled());
        for (const Box& b : boxes) {
            QCheckBox* box = find<QCheckBox>(form.get(), b.name);
            flipped[b.name] = !box->isChecked();
            box->setChecked(flipped[b.name]);
        }
        EXPECT_TRUE(form->ApplyButton()->isEnabled());
        for (const Text& t : texts)
            find<QLineEdit>(form.get(), t.name)->setText(t.value);
        // Server is an editable combo box, so its value is typed as edit text, not chosen by
        // index.
        find<QComboBox>(form.get(), "Server")->setEditText("cddb.example.net");
        find<QSpinBox>(form.get(), "Sectors")->setValue(20);
        // The combo index is what gets stored: index 3 here is read back as read mode code 3
        // below.
        find<QComboBox>(form.get(), "ReadMode")->setCurrentIndex(3);
        find<QSpinBox>(form.get(), "StartOffset")->setValue(-150);
        find<QSpinBox>(form.get(), "EndOffset")->setValue(42);
        find<QSpinBox>(form.get(), "ReadOffset")->setValue(-667);
        find<QSpinBox>(form.get(), "Rereads")->setValue(7);
        find<QPushButton>(form.get(), "OK")->click();
    }
    for (const Box& b : boxes)
        EXPECT_EQ(b.stored(), flipped[b.name]) << b.name;
    for (const Text& t : texts)
        EXPECT_EQ(t.stored(), t.value) << t.name;
    EXPECT_EQ(settings->Read(codes::FreedbServer), "cddb.example.net");
    EXPECT_EQ(settings->Read(drive, codes::SectorsPerRead), 20);
    EXPECT_EQ(settings->Read(drive, codes::ReadModeCode), 3);
    EXPECT_EQ(settings->Read(drive, codes::TrackOffsetStart), -150);
    EXPECT_EQ(settings->Read(drive, codes::TrackOffsetEnd), 42);
    EXPECT_EQ(settings->Read(drive, codes::ReadOffset), -667);
    EXPECT_EQ(settings->Read(codes::DamagedSectorRereads), 7);

    // A new store on the same file: what was written to disk, and no password in it.
    TSettings reread(path);
    // This store reads only the file, so these values must have reached disk and not just the
    // first store's memory.
    EXPECT_EQ(reread.Read(drive, codes::ReadModeCode), 3);
    EXPECT_EQ(reread.Read(codes::Email), "me@example.org");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The password was stored (checked above), but its text must not appear anywhere in the file's
    // bytes.
    EXPECT_FALSE(file.readAll().contains("s3cret"));

    // The dialog shows the stored values when opened again.
    auto again = open();
    // The reopened dialog must show each flipped box as it was left.
    for (const Box& b : boxes)
        EXPECT_EQ(find<QCheckBox>(again.get(), b.name)->isChecked(), flipped[b.name]) << b.name;
    for (const Text& t : texts)
        EXPECT_EQ(find<QLineEdit>(again.get(), t.name)->text(), t.value) << t.name;
    EXPECT_EQ(find<QComboBox>(again.get(), "Server")->currentText(), "cddb.example.net");
    EXPECT_EQ(find<QSpinBox>(again.get(), "EndOffset")->value(), 42);
}

// A page chosen at open is remembered even when the dialog is rejected, and LastShown later
// returns to it; asking for page 7 opens General.
TEST_F(SettingsFormTest, PagesReaderTabAndLastPageShown) {
    {
        auto form = open(TSettingsForm::Freedb);
        EXPECT_EQ(form->Pages()->currentIndex(), TSettingsForm::Freedb);
        form->reject();
    }
    // Each temporary dialog here is destroyed at the end of its statement.
    EXPECT_EQ(open(TSettingsForm::LastShown)->Pages()->currentIndex(), TSettingsForm::Freedb);
    EXPECT_EQ(open(7)->Pages()->currentIndex(), TSettingsForm::General);

    // Without a reader there is no reader tab; asking for it shows the first page.
    TSettingsForm none(*settings, nullptr, TSettingsForm::CdReader, false, ListLook{});
    // With no reader, the CdReader tab index must report not visible, and asking for it shows
    // General.
    EXPECT_FALSE(none.Pages()->isTabVisible(TSettingsForm::CdReader));
    EXPECT_EQ(none.Pages()->currentIndex(), TSettingsForm::General);
    none.Apply(); // stores nothing for a drive it does not have
}

// Checks that the sectors limit comes from the drive's maximum transfer, that typed values are
// held inside it, that the offsets follow their box, and that "Set default" followed by Cancel
// stores nothing.
TEST_F(SettingsFormTest, ReadingLimitsAndTheDefaults) {
    auto form = open(TSettingsForm::CdReader);
    uint32_t bytes = 0;
    // GetMaxTransfer returns 0 on success and fills in bytes; the dialog's limit must equal
    // SectorsPerReadLimit of that count.
    ASSERT_EQ(reader->GetMaxTransfer(bytes), 0);
    EXPECT_EQ(form->SectorsLimit(), SectorsPerReadLimit(bytes));

    // Typed beyond the range: the field never holds more than the limit, nor does the store.
    QSpinBox* sectors = find<QSpinBox>(form.get(), "Sectors");
    // Real key events followed by Tab go through the spin box's own input handling, which setValue
    // would bypass.
    sectors->setFocus();
    sectors->selectAll();
    QTest::keyClicks(sectors, "400");
    QTest::keyClick(sectors, Qt::Key_Tab);
    // Only the range 1 to the limit is checked, not the exact value the typed text ends up as.
    EXPECT_GE(sectors->value(), 1);
    EXPECT_LE(sectors->value(), form->SectorsLimit());
    form->Apply();
    // The held value is kept so the Cancel step below can show that it stays stored.
    const int typed = sectors->value();
    EXPECT_EQ(settings->Read(reader->Name(), codes::SectorsPerRead), typed);

    // The offsets follow their box.
    QCheckBox* offsets = find<QCheckBox>(form.get(), "TrackOffset");
    offsets->setChecked(true);
    EXPECT_TRUE(find<QSpinBox>(form.get(), "StartOffset")->isEnabled());
    offsets->setChecked(false);
    EXPECT_FALSE(find<QSpinBox>(form.get(), "StartOffset")->isEnabled());

    // "Set default" then Cancel: nothing stored changes.
    find<QComboBox>(form.get(), "ReadMode")->setCurrentIndex(4);
    // Apply first, so that 4 is the stored read mode that Cancel must leave in place.
    form->Apply();
    // "Set default" only changes the dialog: sectors becomes 10, read mode becomes index 0, and
    // Apply is enabled.
    find<QPushButton>(form.get(), "DefaultSectors")->click();
    EXPECT_EQ(sectors->value(), 10);
    EXPECT_EQ(find<QComboBox>(form.get(), "ReadMode")->currentIndex(), 0);
    EXPECT_TRUE(form->ApplyButton()->isEnabled());
    find<QPushButton>(form.get(), "Cancel")->click();
    EXPECT_EQ(settings->Read(reader->Name(), codes::ReadModeCode), 4);
    EXPECT_EQ(settings->Read(reader->Name(), codes::SectorsPerRead), typed);
}

// Apply may change what was entered: a proxy with no address is switched off, a bad AccurateRip
// server falls back, and the replacement edits change file names.
TEST_F(SettingsFormTest, ApplyRules) {
    auto form = open(TSettingsForm::Freedb);
    // A proxy without an address is switched off.
    find<QCheckBox>(form.get(), "Proxy")->setChecked(true);
    find<QLineEdit>(form.get(), "ProxyServer")->clear();
    form->Apply();
    EXPECT_FALSE(find<QCheckBox>(form.get(), "Proxy")->isChecked());
    EXPECT_FALSE(settings->Read(codes::UseProxy));
    // Apply disables its button even though it also unchecked the Proxy box.
    EXPECT_FALSE(form->ApplyButton()->isEnabled());

    // A server the lookup could not use is not stored.
    find<QLineEdit>(form.get(), "AccurateRipServer")->setText("bad host:99999");
    // The text has a space in the host and a port above 65535; after Apply, both the store and the
    // field hold the fallback server.
    form->Apply();
    EXPECT_EQ(settings->Read(codes::AccurateRipServer), "www.accuraterip.com");
    EXPECT_EQ(find<QLineEdit>(form.get(), "AccurateRipServer")->text(), "www.accuraterip.com");

    // The edit beside ">" changes how ">" is named, the one beside "|" the bar.
    find<QLineEdit>(form.get(), "illegal4")->setText("gt");
    find<QLineEdit>(form.get(), "illegal8")->setText("or");
    form->Apply();
    // With the template "<title>", ">" becomes "gt" and "|" becomes "or", so "a>b|c" turns into
    // "agtborc".
    CSongInfo song;
    song.number = 1;
    song.title = "a>b|c";
    EXPECT_EQ(TrackRelativePath("<title>", song, LoadNamingOptions(*settings)), "agtborc");

    // The server list is saved in the user's folder and offered next time.
    QFile list(QString::fromStdString(UserConfigFolder()) + kFreedbServerList);
    // The saved list holds just the fallback server and a newline, since the Server box was never
    // edited in this test.
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), QByteArray(codes::FreedbServer.fallback) + "\n");
}

// Font, colour and check-box changes are reported through lookChanged as they happen, but reach
// the store only on Apply.
TEST_F(SettingsFormTest, TheListsLookChangesAtOnceAndIsStoredOnlyOnApply) {
    std::vector<ListLook> shown;
    auto form = open(TSettingsForm::General);
    // These hooks replace the font and colour pickers, so no modal dialog opens and each pick
    // returns a fixed value.
    form->lookChanged = [&](const ListLook& look) { shown.push_back(look); };
    form->pickFont = [](const QFont&) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(20);
        return std::optional<QFont>(f);
    };
    form->pickColour = [](const QColor&) {
        return std::optional<QColor>(QColor(0x10, 0x20, 0x30));
    };
    find<QPushButton>(form.get(), "fontButton")->click();
    find<QPushButton>(form.get(), "colourButton")->click();
    find<QCheckBox>(form.get(), "checkBoxesCheck")->setChecked(false);
    // Exactly three reports arrive, one each for the font, the colour and the check box, in that
    // order.
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_TRUE(shown[0].font);
    EXPECT_EQ(shown[0].font->pixelHeight, 13); // a 20-point font is held to 13 pixels
    EXPECT_EQ(ListColourRgb(shown[1].background), 0x102030u);
    EXPECT_FALSE(shown[2].checkBoxes);
    // The edit shows the family with size 10, not the 20 points that were picked.
    EXPECT_EQ(find<QLineEdit>(form.get(), "FontEdit")->text(), "DejaVu Sans 10");
    // Not stored until Apply.
    EXPECT_TRUE(settings->Read(codes::ListFont).isEmpty());
    form->Apply();
    // The look is read back the same way open() reads it, so a reopened dialog would show these
    // values.
    const ListLook stored = ReadListLook(*settings);
    ASSERT_TRUE(stored.font);
    EXPECT_EQ(stored.font->family, "DejaVu Sans");
    EXPECT_EQ(stored.font->pixelHeight, 13);
    EXPECT_EQ(ListColourRgb(stored.background), 0x102030u);
    EXPECT_FALSE(stored.checkBoxes);
}

// Built with true as the fourth argument, where open() passes false; the EMail field must hold
// focus once the window is active.
TEST_F(SettingsFormTest, TheEmailPromptAndFocus) {
    TSettingsForm form(*settings, reader, TSettingsForm::Freedb, true, ListLook{});
    form.SetEmailLabel("You must enter your e-mail address if you want to Submit!");
    form.show();
    // Focus is checked only after the window becomes active, since a window that is not active
    // holds no focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(find<QLabel>(&form, "LabelEMail")->text(),
              "You must enter your e-mail address if you want to Submit!");
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(&form, "EMail"));
}

} // namespace
} // namespace vx
