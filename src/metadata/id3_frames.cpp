/*
 * Turns a song's fields into id3lib frames and attaches them to a tag. AddSongFrames decides which
 * fields become frames and in what order. FrameAdder builds each frame, choosing its text encoding
 * from the tag kind and the text, skipping empty values and handing the frame to the tag.
 */
#include "metadata/id3_frames.h"

#include <memory>

#include "metadata/genre_table.h"
#include "metadata/id3lib_text.h"

namespace vx {
namespace {

class FrameAdder {
public:
    FrameAdder(ID3_Tag& tag, bool unicode) : tag_(tag), unicode_(unicode) {}

    void Text(ID3_FrameID id, const QString& text) {
        if (text.isEmpty())
            return;
        auto frame = std::make_unique<ID3_Frame>(id);
        const ID3_TextEnc enc = Encoding(text);
        frame->GetField(ID3FN_TEXTENC)->Set(enc);
        SetFieldText(*frame, ID3FN_TEXT, text, enc);
        Attach(std::move(frame));
    }

    void Comment(const QString& text) {
        if (text.isEmpty())
            return;
        auto frame = std::make_unique<ID3_Frame>(ID3FID_COMMENT);
        const ID3_TextEnc enc = Encoding(text);
        frame->GetField(ID3FN_TEXTENC)->Set(enc);
        frame->GetField(ID3FN_LANGUAGE)->Set("XXX");
        SetFieldText(*frame, ID3FN_DESCRIPTION, QString(), enc);
        SetFieldText(*frame, ID3FN_TEXT, text, enc);
        Attach(std::move(frame));
    }

    void UserText(const QString& description, const QString& text) {
        if (text.isEmpty())
            return;
        auto frame = std::make_unique<ID3_Frame>(ID3FID_USERTEXT);
        const ID3_TextEnc enc = Encoding(text);
        frame->GetField(ID3FN_TEXTENC)->Set(enc);
        SetFieldText(*frame, ID3FN_DESCRIPTION, description, enc);
        SetFieldText(*frame, ID3FN_TEXT, text, enc);
        Attach(std::move(frame));
    }

    void Url(const QString& url) {
        if (url.isEmpty())
            return;
        auto frame = std::make_unique<ID3_Frame>(ID3FID_WWWUSER);
        frame->GetField(ID3FN_TEXTENC)->Set(ID3TE_ISO8859_1);
        frame->GetField(ID3FN_URL)->Set(UrlFieldBytes(url).constData());
        Attach(std::move(frame));
    }

private:
    // With unicode off, the ID3v1 case, every text is Latin-1; SetFieldText's toLatin1 then turns
    // characters beyond it into "?".
    ID3_TextEnc Encoding(const QString& text) const {
        return unicode_ ? EncodingFor(text) : ID3TE_ISO8859_1;
    }

    // The tag owns attached frames.
    void Attach(std::unique_ptr<ID3_Frame> frame) {
        // Ownership moves to the tag only when AttachFrame succeeds; otherwise the unique_ptr
        // still deletes the frame.
        if (tag_.AttachFrame(frame.get()))
            frame.release();
    }

    ID3_Tag& tag_;
    bool unicode_;
};

} // namespace

QByteArray UrlFieldBytes(const QString& url) {
    QByteArray bytes;
    // Characters up to U+00FF go in as one byte each: e.g. "é" stays the byte 0xE9, while "€"
    // becomes "%E2%82%AC".
    for (QChar c : url) {
        if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
            continue;
        }
        const QByteArray utf8 = QString(c).toUtf8();
        bytes.append(utf8.toPercentEncoding());
    }
    return bytes;
}

void AddSongFrames(ID3_Tag& tag, const CSongInfo& song, const Id3FrameChoice& choice) {
    // unicode is off exactly for the ID3v1 choice, so those frames carry only Latin-1 text.
    FrameAdder add(tag, !choice.id3v1);
    add.Text(ID3FID_TITLE, song.title);
    add.Text(ID3FID_LEADARTIST, song.artist);
    add.Text(ID3FID_ALBUM, song.album);
    add.Text(ID3FID_YEAR, song.year);
    add.Comment(song.comment);
    // A genre found at number 17 is written as "(17)"; a name outside the table adds no TCON frame
    // at all.
    if (choice.genreAsNumber) {
        const int number = GenreNumber(song.genre);
        if (number >= 0)
            add.Text(ID3FID_CONTENTTYPE, QStringLiteral("(%1)").arg(number));
    } else {
        add.Text(ID3FID_CONTENTTYPE, song.genre);
    }
    // Track 0 means none; for ID3v1 the number is kept only up to 255.
    if (song.number != 0 && (!choice.id3v1 || song.number <= 255))
        add.Text(ID3FID_TRACKNUM, QString::number(song.number));
    // The disc's codes, where the tag is an ID3v2 one.
    if (!choice.id3v1) {
        add.Text(ID3FID_ISRC, song.isrc);
        add.UserText(QStringLiteral("BARCODE"), song.barcode);
    }
    if (choice.fullTag) {
        add.Text(ID3FID_COPYRIGHT, song.copyright);
        add.Url(song.url);
        add.Text(ID3FID_ENCODEDBY, song.encodedBy);
    }
}

} // namespace vx
