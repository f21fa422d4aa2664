/*
 * Tests the xmcd text code. It reads a field from a reply, joins repeated lines of one key, undoes
 * escapes, splits the disc title into artist and album, and maps freedb category names to display
 * names in both directions. The writers cut lines at 78 characters and escape line breaks and
 * backslashes. Several tests read that output back through GetXmcdField to show that writing and
 * reading agree.
 */
#include <gtest/gtest.h>

#include "metadata/xmcd.h"

namespace vx {
namespace {

// In this sample, TTITLE3 spans two lines whose values join exactly, trailing space included.
// TTITLE4 holds escapes, and TTITLE5's value contains another key's text.
const QString kRecord = QStringLiteral("210 rock 8a09c30b\r\n"
                                       "# xmcd\r\n"
                                       "#\r\n"
                                       "# Revision: 3\r\n"
                                       "DISCID=8a09c30b\r\n"
                                       "DTITLE=Artist / Album\r\n"
                                       "DYEAR=1999\r\n"
                                       "TTITLE0=First\r\n"
                                       "TTITLE3=A long title that \r\n"
                                       "TTITLE3=goes on\r\n"
                                       "TTITLE4=Two\\nlines and a \\\\ and \\t\r\n"
                                       "TTITLE5=Mentions TTITLE0=not this\r\n"
                                       "EXTD=Disc notes\r\n"
                                       "EXTT0=\r\n"
                                       "PLAYORDER=\r\n"
                                       ".\r\n");

TEST(GetXmcdField, JoinsContinuationLinesAndDecodesEscapes) {
    EXPECT_EQ(GetXmcdField(kRecord, "DTITLE="), "Artist / Album");
    EXPECT_EQ(GetXmcdField(kRecord, "TTITLE3="), "A long title that goes on");
    // An escaped n becomes CR LF and a doubled backslash becomes one, while an unknown escape such
    // as backslash-t stays as written.
    EXPECT_EQ(GetXmcdField(kRecord, "TTITLE4="), "Two\r\nlines and a \\ and \\t");
    EXPECT_EQ(GetXmcdField(kRecord, "TTITLE0="), "First");
    EXPECT_EQ(GetXmcdField(kRecord, "DGENRE="), "");
    EXPECT_EQ(GetXmcdField(kRecord, "EXTT0="), "");
    EXPECT_EQ(GetXmcdField(kRecord, "EXTD="), "Disc notes");
    EXPECT_EQ(XmcdRevision(kRecord), 3u);
    // With no Revision line, or with a value that is not a number, the revision is 0.
    EXPECT_EQ(XmcdRevision("DTITLE=x\n"), 0u);
    EXPECT_EQ(XmcdRevision("# Revision: many\n"), 0u);
}

TEST(GetXmcdField, KeysCountOnlyAtLineStarts) {
    // "TTITLE0=" inside track 5's title belongs to that title, not to track 0.
    EXPECT_EQ(GetXmcdField(kRecord, "TTITLE5="), "Mentions TTITLE0=not this");
    // A key with other text before it on the same line does not match.
    EXPECT_EQ(GetXmcdField(QStringLiteral("xDTITLE=no\nDTITLE=yes"), "DTITLE="), "yes");
}

TEST(DiscArtistAndAlbum, SplitTheDiscTitle) {
    struct Case {
        const char* dtitle;
        const char* artist;
        const char* album;
    };
    // A spaced slash wins over a bare one, and a bare slash splits only when no spaced one exists.
    // A title with no slash gives both artist and album.
    const Case cases[] = {
        {"Artist / Album", "Artist", "Album"},
        {"Album", "Album", "Album"},
        {"AC/DC / Back in Black", "AC/DC", "Back in Black"},
        {"AC/DC", "AC", "DC"},
        {"Artist //  Album", "Artist", "Album"},
        {"Artist /", "Artist", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString reply = QStringLiteral("DTITLE=%1\n").arg(QString::fromUtf8(c.dtitle));
        EXPECT_EQ(DiscArtistOf(reply), c.artist) << c.dtitle;
        EXPECT_EQ(DiscAlbumOf(reply), c.album) << c.dtitle;
    }
}

TEST(Categories, MapBothWaysByExactName) {
    // Both lookups need an exact, case-sensitive match; a name with no match comes back unchanged.
    EXPECT_EQ(FreedbCategories().size(), 11);
    EXPECT_EQ(CategoryDisplayName("newage"), "New Age");
    EXPECT_EQ(CategoryDisplayName("Rock"), "Rock");
    EXPECT_EQ(CategoryDisplayName("hardrock"), "hardrock");
    EXPECT_EQ(CategoryFromDisplayName("New Age"), "newage");
    EXPECT_EQ(CategoryFromDisplayName("Hard Rock"), "Hard Rock");
    EXPECT_TRUE(IsFreedbCategory("soundtrack"));
    EXPECT_FALSE(IsFreedbCategory("Soundtrack"));
}

TEST(WriteXmcdField, SplitsLongValuesAt78Characters) {
    QString out;
    const QString title(200, QLatin1Char('a'));
    WriteXmcdField(out, "TTITLE1", title);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // After the 8-character 'TTITLE1=' prefix, each line has room for 70 value characters, so 200
    // = 70 + 70 + 60 gives three lines.
    ASSERT_EQ(lines.size(), 3);
    QString joined;
    for (const QString& line : lines) {
        ASSERT_TRUE(line.startsWith("TTITLE1="));
        EXPECT_LE(line.size(), 78);
        joined += line.mid(8);
    }
    EXPECT_EQ(joined, title);
    EXPECT_EQ(GetXmcdField(out, "TTITLE1="), title);
}

TEST(WriteXmcdField, EscapesLineBreaksAndBackslashes) {
    struct Case {
        QString value;
        QString written;
    };
    // CR LF and a lone LF each become an escaped n, and backslashes are doubled. A lone CR is
    // written unchanged, and an empty value still writes its key.
    const Case cases[] = {
        {"", "EXTD=\n"},
        {"one\r\ntwo", "EXTD=one\\ntwo\n"},
        {"one\ntwo\n", "EXTD=one\\ntwo\\n\n"},
        {"a\\b", "EXTD=a\\\\b\n"},
        {"cr\ronly", "EXTD=cr\ronly\n"},
    };
    for (const Case& c : cases) {
        QString out;
        WriteXmcdField(out, "EXTD", c.value);
        EXPECT_EQ(out, c.written) << c.value.toStdString();
    }
    // An escape may take a line to 79 characters; the split comes after it.
    QString out;
    // 'K=' plus 75 x is 77 characters. The doubled backslash takes the line to 79 instead of being
    // split in half, and y starts the next line.
    WriteXmcdField(out, "K", QString(75, 'x') + "\\" + "y");
    EXPECT_EQ(out, "K=" + QString(75, 'x') + "\\\\\nK=y\n");
}

TEST(WriteXmcdField, NeverSplitsACharacterInTwoHalves) {
    QString out;
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // outside the BMP
    // 'T=' plus 75 x leaves room for one more UTF-16 unit before 78. The clef is a surrogate pair,
    // so the split must fall before it and not between its halves.
    QString value = QString(75, 'x') + clef + clef;
    WriteXmcdField(out, "T", value);
    const QByteArray utf8 = out.toUtf8();
    EXPECT_EQ(QString::fromUtf8(utf8), out); // every line is valid UTF-8
    EXPECT_EQ(GetXmcdField(out, "T="), value);
}

TEST(WriteXmcdRecord, WritesTheWholeRecord) {
    XmcdSubmission disc;
    disc.trackStarts = {0, 15000};
    disc.leadOut = 30000;
    disc.artist = "X";
    disc.album = "Y";
    disc.year = "2001";
    disc.genre = "Rock";
    disc.discExtended = "line1\r\nline2";
    disc.titles = {"One", "Two"};
    disc.extended = {"", "note"};
    // Frame offsets are written 150 above trackStarts, and the length is (30000 + 150) / 75 = 402
    // seconds. The disc id prints as eight lowercase hex digits.
    const QString record = WriteXmcdRecord(disc, 0x0a0b0c02, 4);
    EXPECT_EQ(record, "# xmcd\n#\n# Track frame offsets:\n#\t150\n#\t15150\n#\n"
                      "# Disc length: 402 seconds\n#\n# Revision: 4\n"
                      "# Submitted via: Vexcord 6.2.0.1\n#\n"
                      "DISCID=0a0b0c02\nDTITLE=X / Y\nDYEAR=2001\nDGENRE=Rock\n"
                      "TTITLE0=One\nTTITLE1=Two\nEXTD=line1\\nline2\nEXTT0=\nEXTT1=note\n"
                      "PLAYORDER=\n");
    disc.album = "X";
    // When artist and album are equal, DTITLE holds the name once, with no separator.
    EXPECT_TRUE(WriteXmcdRecord(disc, 1, 1).contains("\nDTITLE=X\n"));
}

} // namespace
} // namespace vx
