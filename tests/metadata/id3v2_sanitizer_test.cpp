/*
 * Tests the ID3v2 sanitizer and the tag reader against tags assembled byte by byte. It covers
 * which frames survive, frames cut at the tag end, unsynchronisation and the extended header,
 * header checks in Id3v2TagSize, v2.2 and v2.4 frames, and two tag blobs read through ReadId3Tags.
 * The helpers write a sync-safe size for the header and a big-endian size for each v2.3 frame, so
 * each expectation compares whole byte arrays.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "metadata/id3_tags.h"
#include "metadata/id3v2_sanitizer.h"

namespace {

// Splits v into four 7-bit groups, high group first: 138 gives 00 00 01 0A.
QByteArray SyncSafe(uint32_t v) {
    QByteArray b;
    for (int shift = 21; shift >= 0; shift -= 7)
        b.append(static_cast<char>((v >> shift) & 0x7F));
    return b;
}

QByteArray BigEndian32(uint32_t v) {
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(static_cast<char>((v >> shift) & 0xFF));
    return b;
}

// v2.3 frame layout: a 4-byte id, the big-endian size, a zero status byte, then the format-flags
// byte; 0x80 marks a compressed frame.
QByteArray Frame23(const char* id, const QByteArray& data, char formatFlags = 0) {
    return QByteArray(id, 4) + BigEndian32(data.size()) + QByteArray(1, '\0') +
           QByteArray(1, formatFlags) + data;
}

// The flags go in byte 5 of the header. The tests use 0xC0 on a v2.3 tag and 0x40 on a v2.2 tag.
QByteArray Tag(int version, const QByteArray& body, char flags = 0) {
    return QByteArray("ID3") + char(version) + QByteArray(1, '\0') + QByteArray(1, flags) +
           SyncSafe(body.size()) + body;
}

// The title starts as "none", so a tag that sets nothing can be told apart from one that sets a
// title.
QString Title(const QByteArray& tag) {
    vx::CSongInfo song;
    song.title = "none";
    vx::ParseId3Tags(tag, {}, song);
    return song.title;
}

TEST(Id3v2Sanitizer, KeepsOnlyWellFormedFramesWeRead) {
    const QByteArray tag =
        Tag(3, Frame23("APIC", QByteArray(50, 'p')) + Frame23("TIT2", QByteArray("\0Title", 6)) +
                   Frame23("TALB", QByteArray("\0Zip", 4), '\x80') + // compressed
                   Frame23("TPE1", QByteArray("\x07"
                                              "Bad encoding",
                                              13)) +
                   QByteArray(20, '\0'));
    // Only TIT2 survives. APIC is dropped, TALB carries the compression flag, TPE1's encoding byte
    // 7 is out of range, and the 20 zero bytes of padding are not kept.
    const QByteArray clean = vx::SanitizedId3v2Tag(tag);
    EXPECT_EQ(clean, Tag(3, Frame23("TIT2", QByteArray("\0Title", 6))));
    EXPECT_EQ(Title(tag), "Title");
}

TEST(Id3v2Sanitizer, FramesReachingPastTheTagAreCut) {
    QByteArray body = Frame23("TIT2", QByteArray("\0Title", 6)) + Frame23("TALB", "\0Album");
    // Offset 23 is the low byte of TALB's size: TIT2 takes 10 + 6 bytes, then TALB's id takes 4
    // and three more size bytes follow. TALB now claims 127 bytes.
    body[10 + 6 + 7] = '\x7f'; // TALB claims a size far beyond the tag
    const QByteArray clean = vx::SanitizedId3v2Tag(Tag(3, body));
    EXPECT_EQ(clean, Tag(3, Frame23("TIT2", QByteArray("\0Title", 6))));
    // A tag whose size runs past the bytes given is not used at all.
    EXPECT_TRUE(vx::SanitizedId3v2Tag(Tag(3, body).left(20)).isEmpty());
}

TEST(Id3v2Sanitizer, UndoesUnsynchronisationAndSkipsTheExtendedHeader) {
    // Title bytes FF 00 E9 once unsynchronised: the 00 after FF goes.
    const QByteArray frame = Frame23("TIT2", QByteArray("\0A\xff\xe9", 4));
    QByteArray unsynced = frame;
    // Offset 13 follows the FF in the data (header 10 bytes, then the encoding byte, 'A', FF), so
    // the zero sits between FF and E9, as unsynchronisation stores it.
    unsynced.insert(10 + 3, '\0');
    // A v2.3 extended header: a size of 6, then 6 zero bytes of flags and padding size.
    const QByteArray extended = BigEndian32(6) + QByteArray(6, '\0');
    // 0xC0 sets both the unsynchronisation flag and the extended-header flag; the clean tag comes
    // back with neither, equal to plain Tag(3, frame).
    const QByteArray tag = Tag(3, extended + unsynced, '\xc0');
    EXPECT_EQ(vx::SanitizedId3v2Tag(tag), Tag(3, frame));
    EXPECT_EQ(Title(tag), QString::fromLatin1("A\xff\xe9"));
}

TEST(Id3v2Sanitizer, HeadersThatAreNotTags) {
    // Sync-safe 00 00 01 00 is 128; adding the 10-byte header gives 138.
    EXPECT_EQ(vx::Id3v2TagSize(QByteArray("ID3\x03\0\0\0\0\x01\x00", 10)), 138);
    // The v2.4 flag 0x10 announces a 10-byte footer, so a size of 5 gives 5 + 10 + 10 = 25.
    EXPECT_EQ(vx::Id3v2TagSize(QByteArray("ID3\x04\0\x10\0\0\0\x05", 10)), 25); // footer
    // Each header is rejected for its own reason: major version 5, revision byte FF, a size byte
    // with its top bit set, and a magic that is not ID3.
    const char* bad[] = {"ID3\x05\0\0\0\0\0\x01", "ID3\x03\xff\0\0\0\0\x01",
                         "ID3\x03\0\0\x80\0\0\x01", "ID2\x03\0\0\0\0\0\x01"};
    for (const char* header : bad)
        EXPECT_EQ(vx::Id3v2TagSize(QByteArray(header, 10)), 0) << header;
    // Fewer than ten bytes cannot hold a header.
    EXPECT_EQ(vx::Id3v2TagSize("ID3"), 0);
}

TEST(Id3v2Sanitizer, Version22AndVersion24FramesAreRead) {
    // A v2.2 frame has a 3-byte id and a 3-byte size; 6 covers the encoding byte and "Title".
    const QByteArray v22 = Tag(2, QByteArray("TT2\0\0\x06\0Title", 12));
    EXPECT_EQ(Title(v22), "Title");
    EXPECT_TRUE(
        vx::SanitizedId3v2Tag(Tag(2, QByteArray("TT2\0\0\x06\0Title", 12), '\x40')).isEmpty());
    // v2.4: UTF-8 text, with a data length indicator in front.
    const QByteArray utf8 = QByteArray("\x03") + QString::fromUtf8("Ωmega").toUtf8();
    // In v2.4 the frame size is sync-safe and includes the 4-byte length indicator. The flag bytes
    // 00 01 set the data-length-indicator bit, and encoding 03 is UTF-8.
    const QByteArray v24 = Tag(4, QByteArray("TIT2", 4) + SyncSafe(utf8.size() + 4) +
                                      QByteArray("\0\x01", 2) + SyncSafe(utf8.size()) + utf8);
    EXPECT_EQ(Title(v24), QString::fromUtf8("Ωmega"));
}

} // namespace

namespace {

// Inputs on which id3lib itself crashes or never returns; through our checks they read.
TEST(Id3v2Sanitizer, TagsThatBreakId3libAreReadSafely) {
    // A zlib-compressed TIT2: id3lib's decompression crashes on 64-bit hosts.
    const QByteArray compressed = QByteArray::fromHex(
        "49443303000000000126544954320000001d008000000011789c6370cecf2d284a2d2e4e4d5128c92cc9"
        "49050035c506584150494300000031000000696d6167652f706e670003646573630089504e4789504e47"
        "89504e4789504e4789504e4789504e4789504e4789504e47545858580000000b000001fffe41000000ff"
        "fe420055534c540000000c000000656e6764006c797269637353594c540000000f000000656e67020164"
        "006c610000000010");
    // An encrypted, grouped IPLS frame: id3lib loops, allocating without end.
    const QByteArray groupedList = QByteArray::fromHex(
        "4944330300001100002849504c5300000031706e670003646560630000000000000000080000000000"
        "00000000000000000000000000d9000000080000d9d9d9d949");
    // Each blob is read through a QBuffer as if it were a file. The read must report success and
    // leave the title at "kept".
    for (const QByteArray& bytes : {compressed, groupedList}) {
        // QBuffer needs a non-const array to wrap, hence the copy.
        QByteArray copy = bytes;
        QBuffer file(&copy);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        vx::CSongInfo song;
        song.title = "kept";
        EXPECT_TRUE(vx::ReadId3Tags(file, song));
        EXPECT_EQ(song.title, "kept");
    }
}

} // namespace
