/*
 * Converts between QString and id3lib field text. EncodingFor picks Latin-1 or UTF-16,
 * SetFieldText stores text in that encoding, and FieldText reads it back according to the field's
 * own encoding.
 */
#include "metadata/id3lib_text.h"

#include <cstring>
#include <vector>

namespace vx {

ID3_TextEnc EncodingFor(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return ID3TE_UTF16;
    }
    return ID3TE_ISO8859_1;
}

void SetFieldText(ID3_Frame& frame, ID3_FieldID fieldId, const QString& text, ID3_TextEnc enc) {
    ID3_Field* field = frame.GetField(fieldId);
    if (!field)
        return;
    field->SetEncoding(enc);
    if (enc == ID3TE_UTF16) {
        // Big-endian bytes in each unit, NUL-terminated.
        std::vector<unicode_t> units(text.size() + 1, 0);
        // units has one entry more than text, left zero as the terminator; e.g. "A" (U+0041) is
        // stored as the bytes 0x00 0x41.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            const unsigned char bytes[2] = {static_cast<unsigned char>(u >> 8),
                                            static_cast<unsigned char>(u & 0xFF)};
            std::memcpy(&units[i], bytes, 2);
        }
        field->Set(units.data());
    } else {
        field->Set(text.toLatin1().constData());
    }
}

QString FieldText(const ID3_Frame& frame, ID3_FieldID fieldId) {
    ID3_Field* field = frame.GetField(fieldId);
    if (!field)
        return {};
    QString text;
    const ID3_TextEnc enc = field->GetEncoding();
    if (enc == ID3TE_UTF16 || enc == ID3TE_UTF16BE) {
        const unicode_t* units = field->GetRawUnicodeText();
        // Size() counts bytes, so half of it is the unit count; reading stops early at a zero
        // unit, and a leading U+FEFF is dropped.
        const size_t count = units ? field->Size() / 2 : 0;
        text.reserve(static_cast<qsizetype>(count));
        for (size_t i = 0; i < count; ++i) {
            unsigned char bytes[2];
            std::memcpy(bytes, &units[i], 2);
            const char16_t u = static_cast<char16_t>(bytes[0] << 8 | bytes[1]);
            if (u == 0)
                break;
            text.append(QChar(u));
        }
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        const char* raw = field->GetRawText();
        if (!raw)
            return {};
        // strnlen keeps the read within the field's Size() bytes when the raw text lacks a
        // terminating NUL.
        const size_t length = strnlen(raw, field->Size());
        text = enc == ID3TE_UTF8 ? QString::fromUtf8(raw, static_cast<qsizetype>(length))
                                 : QString::fromLatin1(raw, static_cast<qsizetype>(length));
    }
    return text;
}

} // namespace vx
