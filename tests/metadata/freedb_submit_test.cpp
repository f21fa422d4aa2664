/*
 * Tests the checks made before a disc is submitted and the XMCD record and headers built from it.
 * plainDisc gives a two-track disc whose titles, artist, album and genre are all filled in and not
 * defaults. Each test changes one part of it and checks HasEmptyOrDefaultData, IsEmailConfigured,
 * BuildSubmission, WriteXmcdRecord, SubmissionCategory or SubmitHeaders.
 */
#include <gtest/gtest.h>

#include "metadata/freedb_submit.h"

namespace vx {
namespace {

SubmitDiscInput plainDisc() {
    SubmitDiscInput disc;
    disc.firstTrack = 1;
    disc.trackStarts = {0, 10000};
    disc.leadOut = 20000;
    disc.artist = "Artist";
    disc.album = "Album";
    disc.genre = "Rock";
    // Each row holds a track index, title, artist and extended text. The index, not the row's
    // place in the list, ties it to the disc.
    disc.rows = {{0, "One", "Artist", ""}, {1, "Two", "Artist", "ext"}};
    return disc;
}

TEST(SubmitChecks, RefuseEmptyOrDefaultData) {
    EXPECT_FALSE(HasEmptyOrDefaultData(plainDisc()));
    auto withTitles = [](const QString& a, const QString& b) {
        SubmitDiscInput d = plainDisc();
        d.rows[0].title = a;
        d.rows[1].title = b;
        return d;
    };
    // A title counts as a default when it matches "Track N" for its own row's number N, in any
    // letter case, and an empty title is refused as well.
    EXPECT_TRUE(HasEmptyOrDefaultData(withTitles("Track 1", "Track 2")));
    EXPECT_TRUE(HasEmptyOrDefaultData(withTitles("One", "TRACK 2")));
    EXPECT_TRUE(HasEmptyOrDefaultData(withTitles("", "Two")));
    // "Track 1" on the second row is not that row's default.
    EXPECT_FALSE(HasEmptyOrDefaultData(withTitles("Two", "Track 1")));
    SubmitDiscInput noArtist = plainDisc();
    noArtist.artist.clear();
    // Without a disc artist and with both tracks by the same artist, the data counts as empty.
    EXPECT_TRUE(HasEmptyOrDefaultData(noArtist));
    SubmitDiscInput compilation = plainDisc();
    // Tracks by differing artists make a compilation, which needs no disc artist but still needs
    // an album.
    compilation.rows[1].artist = "Other";
    compilation.artist.clear();
    EXPECT_FALSE(HasEmptyOrDefaultData(compilation));
    compilation.album.clear();
    EXPECT_TRUE(HasEmptyOrDefaultData(compilation));
    // Both the empty address and the built-in one count as not configured.
    EXPECT_FALSE(IsEmailConfigured(""));
    EXPECT_FALSE(IsEmailConfigured("vexcord@vexcord.example"));
    EXPECT_TRUE(IsEmailConfigured("jane@example.org"));
}

TEST(SubmitRecord, CompilationsSendVariousArtistsAndArtistTitles) {
    SubmitDiscInput disc = plainDisc();
    disc.rows[0].artist = "A";
    disc.rows[1].artist = "B";
    // The rows are swapped here, yet the titles come out in disc order, so BuildSubmission orders
    // them by track index. A compilation sends "Various Artists" and puts each track artist before
    // its title with " / ".
    disc.rows = {disc.rows[1], disc.rows[0]}; // list order differs from disc order
    const XmcdSubmission s = BuildSubmission(disc);
    EXPECT_EQ(s.artist, "Various Artists");
    EXPECT_EQ(s.titles, (std::vector<QString>{"A / One", "B / Two"}));
    EXPECT_EQ(s.extended, (std::vector<QString>{"", "ext"}));

    SubmitDiscInput noAlbum = plainDisc();
    noAlbum.album.clear();
    // Without an album, DTITLE holds the artist alone rather than "Artist / ".
    EXPECT_TRUE(WriteXmcdRecord(BuildSubmission(noAlbum), 1, 1).contains("\nDTITLE=Artist\n"));
}

TEST(SubmitRecord, CategoryAndHeaders) {
    // A genre maps to a lowercase category with spaces removed, and one outside the accepted set
    // gives an empty category.
    EXPECT_EQ(SubmissionCategory("Rock"), "rock");
    EXPECT_EQ(SubmissionCategory("New Age"), "newage");
    EXPECT_EQ(SubmissionCategory("Hard Rock"), "");
    // The CR LF inside the address becomes two spaces, so it cannot start a header line of its
    // own. The disc id is printed as eight hex digits, keeping leading zeros.
    EXPECT_EQ(SubmitHeaders("rock", 0x00ab12cd, "jane@example.org\r\nX-Evil: 1", 1234),
              "Category: rock\r\nDiscid: 00ab12cd\r\nUser-Email: jane@example.org  X-Evil: 1\r\n"
              "Submit-Mode: submit\r\nCharset: UTF-8\r\n"
              "X-Cddbd-Note: Vexcord - https://vexcord.example/\r\nContent-Length: 1234\r\n");
}

} // namespace
} // namespace vx
