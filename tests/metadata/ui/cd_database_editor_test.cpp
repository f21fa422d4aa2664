// The CD database editor over a database of each test's own: the tree and its rules, edits
// and deletions saved, the question on closing, a save that fails, and the window state.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/settings.h"
#include "metadata/cd_database.h"
#include "metadata/ui/cd_database_editor.h"
#include "support/modal_replies.h"
#include "support/permission_checks.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

namespace vx {
namespace {

using test::ModalReplies;
using test::WaitUntil;

// An unopenable file gives an empty array, so a missing database compares as empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CdDatabaseEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh data folder is set before any entry is saved, so the entries below and the
        // editor work on this test's database alone.
        qputenv("XDG_DATA_HOME", test::MakeTempFolder("data").toUtf8());
        // The settings also live in a fresh folder, so each test starts with no saved window
        // state.
        settings = std::make_unique<TSettings>(test::MakeTempFolder("conf") + "Vexcord 6.conf");
        // The five saved entries cover the label cases: artist and title, title only, artist only,
        // a single track, and no name at all.
        add(0x1A, "Band", "Album", {"One", "Two", "Three"}, "line1\r\nline2\r\n");
        add(0x2B, "", "Solo Title", {"A", "B"});
        add(0x3C, "aardvark", "", {"X", "Y"});
        add(0x4D, "Single", "Track", {"Only"}); // one track: loaded, not listed
        add(0x5E, "", "", {"P", "Q"});          // nothing to call it by: not listed
        // A section with zero tracks is appended by hand after the saved ones; Keepers counting
        // five shows it is skipped.
        QFile f(CdDatabasePath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[6F]\r\nartist=Damaged\r\ntitle=Zero\r\nnumtracks=0\r\n\r\n\r\n");
    }

    void add(uint32_t id, const QString& artist, const QString& title, const QStringList& titles,
             const QString& discext = {}) {
        CDISCDATA d;
        d.localId = id;
        d.artist = artist;
        d.title = title;
        d.year = "1999";
        d.category = "rock";
        // lastTrack is the zero-based index of the last title, so three titles give 2.
        d.lastTrack = uint32_t(titles.size() - 1);
        for (int i = 0; i < titles.size(); ++i)
            d.titles[size_t(i)] = titles[i];
        DiscExtendedData e;
        e.disc = discext;
        // Every entry gets the same note on track index 1, which the second track shows.
        e.tracks[1] = "about two";
        QString error;
        ASSERT_TRUE(SaveDiscEntry(d, e, &error)) << error.toStdString();
    }

    std::unique_ptr<TBrowser> open() {
        auto b = std::make_unique<TBrowser>(*settings);
        b->show();
        // tree points at the window opened last; node() and topLabels() read through it.
        tree = b->findChild<QTreeWidget*>("DiscTree");
        return b;
    }

    QTreeWidgetItem* node(const QString& label) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == label)
                return tree->topLevelItem(i);
        return nullptr;
    }

    QStringList topLabels() {
        QStringList labels;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            labels << tree->topLevelItem(i)->text(0);
        return labels;
    }

    template <typename T> T* field(TBrowser& b, const char* name) { return b.findChild<T*>(name); }

    // Types into a line edit as the user does, replacing its text.
    static void retype(QLineEdit* edit, const QString& text) {
        // Selecting everything first makes typed keys replace the text. keyClicks sends nothing
        // for empty text, so a Backspace on the selection empties the field instead.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
    }

    // Reads one entry straight from the database by id, bypassing the editor, to see what a save
    // wrote.
    CDISCDATA load(uint32_t id, DiscExtendedData* extended = nullptr) {
        CDISCDATA d;
        d.localId = id;
        DiscExtendedData e;
        EXPECT_TRUE(LoadDiscEntry(d, e)) << id;
        if (extended)
            *extended = e;
        return d;
    }

    std::unique_ptr<TSettings> settings;
    QTreeWidget* tree = nullptr;
};

TEST_F(CdDatabaseEditorTest, TheTreeListsNamedDiscsSortedWithTheirTracks) {
    auto b = open();
    EXPECT_EQ(b->windowTitle(), "CD Database Editor");
    // The five saved discs are counted, including the two the tree leaves out.
    EXPECT_EQ(b->Keepers().size(), 5u); // the damaged entry is not read
    // Labels are "artist - title", or whichever one is set. The order is not by raw character
    // codes, since lower-case aardvark comes before Band.
    EXPECT_EQ(topLabels(), (QStringList{"aardvark", "Band - Album", "Solo Title"}));
    QTreeWidgetItem* band = node("Band - Album");
    ASSERT_EQ(band->childCount(), 3);
    // Track nodes are numbered from 01, in two digits.
    EXPECT_EQ(band->child(0)->text(0), "01. One");
    EXPECT_EQ(band->child(2)->text(0), "03. Three");
    // The first disc is shown; showing is no edit.
    EXPECT_EQ(field<QLineEdit>(*b, "Artist")->text(), "aardvark");
    EXPECT_FALSE(b->HasUnsavedChanges());
    EXPECT_GE(b->minimumWidth(), 410);
    EXPECT_GE(b->minimumHeight(), 352);
}

TEST_F(CdDatabaseEditorTest, DiscAndTrackNodesShowTheirFields) {
    auto b = open();
    auto* del = b->findChild<QAction*>("Delete");
    QTreeWidgetItem* band = node("Band - Album");
    tree->setCurrentItem(band);
    EXPECT_EQ(field<QLineEdit>(*b, "Title")->text(), "Album");
    EXPECT_EQ(field<QComboBox>(*b, "Category")->currentText(), "rock");
    // The stored CRLF lines show with plain LF and without the closing line break.
    EXPECT_EQ(field<QPlainTextEdit>(*b, "ExtendedDiscData")->toPlainText(), "line1\nline2");
    // Track fields stay disabled while a disc node is current.
    EXPECT_FALSE(field<QLineEdit>(*b, "TrackTitle")->isEnabled());
    EXPECT_FALSE(field<QPlainTextEdit>(*b, "ExtendedTrackData")->isEnabled());
    // Delete is enabled on a disc node; below it is disabled on a track node.
    EXPECT_TRUE(del->isEnabled());

    tree->setCurrentItem(band->child(1));
    // A track node shows its disc's fields as well, so Artist still reads Band.
    EXPECT_EQ(field<QLineEdit>(*b, "Artist")->text(), "Band");
    EXPECT_EQ(field<QLineEdit>(*b, "TrackTitle")->text(), "Two");
    EXPECT_EQ(field<QPlainTextEdit>(*b, "ExtendedTrackData")->toPlainText(), "about two");
    EXPECT_TRUE(field<QLineEdit>(*b, "TrackTitle")->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    EXPECT_FALSE(b->HasUnsavedChanges());
}

TEST_F(CdDatabaseEditorTest, EditsRelabelTheTreeAndSaveKeepsWhatWasNotEdited) {
    auto b = open();
    QTreeWidgetItem* band = node("Band - Album");
    tree->setCurrentItem(band);
    retype(field<QLineEdit>(*b, "Title"), "Live");
    // The label follows each typed edit at once.
    EXPECT_EQ(band->text(0), "Band - Live");
    EXPECT_TRUE(b->HasUnsavedChanges());
    retype(field<QLineEdit>(*b, "Artist"), "");
    // With the artist cleared, the label falls back to the title alone.
    EXPECT_EQ(band->text(0), "Live");
    retype(field<QLineEdit>(*b, "Artist"), "Zed");
    EXPECT_EQ(topLabels(), (QStringList{"aardvark", "Solo Title", "Zed - Live"})); // sorted again

    tree->setCurrentItem(band->child(1));
    auto* trackTitle = field<QLineEdit>(*b, "TrackTitle");
    retype(trackTitle, "Deux");
    EXPECT_EQ(band->child(1)->text(0), "02. Deux");
    // Enter moves on to the next track with its title selected.
    QTest::keyClick(trackTitle, Qt::Key_Return);
    EXPECT_EQ(tree->currentItem(), band->child(2));
    EXPECT_EQ(trackTitle->selectedText(), "Three");
    QTest::keyClick(trackTitle, Qt::Key_Return); // the last track: stays
    EXPECT_EQ(tree->currentItem(), band->child(2));
    // The note goes to the current track, which is the third after the last Return.
    field<QPlainTextEdit>(*b, "ExtendedTrackData")->setPlainText("third\nnotes");

    // Triggering the action writes the edits and clears the unsaved flag.
    b->findChild<QAction*>("SaveChanges")->trigger();
    EXPECT_FALSE(b->HasUnsavedChanges());
    DiscExtendedData e;
    const CDISCDATA saved = load(0x1A, &e);
    EXPECT_EQ(saved.artist, "Zed");
    EXPECT_EQ(saved.title, "Live");
    EXPECT_EQ(saved.titles[1], "Deux");
    EXPECT_EQ(saved.titles[0], "One");
    EXPECT_EQ(saved.year, "1999");
    EXPECT_EQ(saved.category, "rock");
    // The disc note comes back unchanged in its CRLF form; typed LF lines are stored as
    // "third\r\nnotes\r\n", closing CRLF included.
    EXPECT_EQ(e.disc, "line1\r\nline2\r\n");
    EXPECT_EQ(e.tracks[2], "third\r\nnotes\r\n");
    EXPECT_EQ(load(0x2B).title, "Solo Title"); // untouched entries stay
}

TEST_F(CdDatabaseEditorTest, DeletedDiscsLeaveTheFileWithoutGaps) {
    // The expected bytes are the starting file with the sections for 0x3C taken out by
    // cdplayer::RemoveSections.
    QByteArray expected = readAll(CdDatabasePath());
    ASSERT_TRUE(cdplayer::RemoveSections(expected, 0x3C));
    auto b = open();
    tree->setCurrentItem(node("aardvark"));
    // The Delete key on the tree removes the current disc node.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(topLabels(), (QStringList{"Band - Album", "Solo Title"}));
    // A track node is not deleted.
    tree->setCurrentItem(node("Solo Title")->child(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    b->findChild<QAction*>("SaveChanges")->trigger();

    // Only that section is gone; the rest moved up, every other byte as it was.
    EXPECT_EQ(readAll(CdDatabasePath()), expected);

    // Deleting every node clears and disables the fields.
    for (const char* label : {"Band - Album", "Solo Title"}) {
        // The Delete action removes a disc node just as the key does.
        tree->setCurrentItem(node(label));
        b->findChild<QAction*>("Delete")->trigger();
    }
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(field<QLineEdit>(*b, "Artist")->isEnabled());
    EXPECT_EQ(field<QLineEdit>(*b, "Artist")->text(), "");
    // Deletions not yet saved leave the window with unsaved changes.
    EXPECT_TRUE(b->HasUnsavedChanges());
}

TEST_F(CdDatabaseEditorTest, ClosingWithChangesAsksWhetherToSave) {
    // No runs first, on its own window; it leaves the file as it was, so the Yes run starts from
    // the same Solo Title entry.
    for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(button == QMessageBox::Yes ? "yes" : "no");
        auto b = open();
        tree->setCurrentItem(node("Solo Title"));
        retype(field<QLineEdit>(*b, "Title"), button == QMessageBox::Yes ? "Saved" : "Dropped");
        QString asked, caption;
        // The handler records the box's caption and text, then answers with this run's button.
        ModalReplies replies({[&](QWidget* w) {
            caption = w->windowTitle();
            return ModalReplies::Box(&asked, button)(w);
        }});
        b->close();
        ASSERT_EQ(replies.Answered(), 1u);
        EXPECT_EQ(caption, "Save changes?");
        EXPECT_EQ(asked, "Do you want to save changes?");
        EXPECT_FALSE(b->isVisible());
        // No leaves the stored title alone; Yes saves the new one.
        EXPECT_EQ(load(0x2B).title, button == QMessageBox::Yes ? "Saved" : "Solo Title");
    }
    // Nothing changed: no question.
    auto b = open();
    b->close();
    EXPECT_FALSE(b->isVisible());
}

TEST_F(CdDatabaseEditorTest, ASaveThatFailsSaysSoAndKeepsTheChanges) {
    auto b = open();
    tree->setCurrentItem(node("Band - Album"));
    retype(field<QLineEdit>(*b, "Title"), "Unsaved");
    const QByteArray before = readAll(CdDatabasePath());
    const QString folder = QFileInfo(CdDatabasePath()).absolutePath();
    // The database folder is left readable and searchable by its owner but not writable, so the
    // save cannot write into it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        test::PermissionChecksOn checks;
        QString said;
        ModalReplies replies({ModalReplies::Box(&said)});
        b->findChild<QAction*>("SaveChanges")->trigger();
        ASSERT_EQ(replies.Answered(), 1u);
        // The message states the failure and names the database path.
        EXPECT_TRUE(said.contains("could not be saved")) << said.toStdString();
        EXPECT_TRUE(said.contains(CdDatabasePath())) << said.toStdString();
        EXPECT_TRUE(b->HasUnsavedChanges());

        // Closing: Yes saves, that fails again, and the window stays with the changes.
        QString second;
        // Two boxes are answered in order: Yes to the save question, then the failure message.
        ModalReplies closing(
            {ModalReplies::Box(nullptr, QMessageBox::Yes), ModalReplies::Box(&second)});
        b->close();
        ASSERT_EQ(closing.Answered(), 2u);
        EXPECT_TRUE(second.contains("could not be saved"));
        // The failed save keeps the window open with its edits.
        EXPECT_TRUE(b->isVisible());
    }
    // Write permission comes back before the file is compared and the pending edit is saved.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both failed attempts left the file byte for byte as it was.
    EXPECT_EQ(readAll(CdDatabasePath()), before);
    // Called directly, the save succeeds and writes the edit kept since the first try.
    EXPECT_TRUE(b->SaveChanges());
    EXPECT_EQ(load(0x1A).title, "Unsaved");
}

TEST_F(CdDatabaseEditorTest, OverlongExtendedDataIsCut) {
    auto b = open();
    tree->setCurrentItem(node("Band - Album"));
    // With 20000 characters typed, the saved discext0 line stops at kMaxExtendedChars, and no
    // longer run of x appears in the file.
    field<QPlainTextEdit>(*b, "ExtendedDiscData")->setPlainText(QString(20000, 'x'));
    b->findChild<QAction*>("SaveChanges")->trigger();
    const QByteArray file = readAll(CdDatabasePath());
    EXPECT_TRUE(file.contains("discext0=" + QByteArray(kMaxExtendedChars, 'x') + "\r\n"));
    EXPECT_FALSE(file.contains(QByteArray(kMaxExtendedChars + 1, 'x')));
}

TEST_F(CdDatabaseEditorTest, TheWindowStateIsKept) {
    {
        auto b = open();
        b->setGeometry(120, 90, 500, 400);
    }
    // Leaving the block destroyed the window, and the settings now hold 0 for a normal window.
    EXPECT_EQ(settings->Read(codes::BrowserWindowState), 0);
    {
        auto b = open();
        EXPECT_EQ(b->size(), QSize(500, 400));
        b->showMaximized();
    }
    // A window maximized when destroyed stores 1, and a new window opens maximized from it.
    EXPECT_EQ(settings->Read(codes::BrowserWindowState), 1);
    TBrowser b(*settings);
    EXPECT_TRUE(b.windowState() & Qt::WindowMaximized);
}

} // namespace
} // namespace vx
