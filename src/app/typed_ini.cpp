/*
 * Reads and writes a flat settings text format in which each value keeps its kind: quoted text
 * becomes a QString, dword:N a 32-bit int and hex:hh,hh a QByteArray. ParseTypedIni splits the
 * input into lines, checks each key with validKey and hands the text after the first '=' to
 * parseValue, which dispatches on the prefix. SerializeTypedIni goes the other way through quote
 * and hexList, so its output reads back through the same parsers. EncodeSettingsKey and
 * DecodeSettingsKey map arbitrary names onto the limited key alphabet with %HH escapes.
 */
#include "app/typed_ini.h"

#include <QUtf8StringView>
#include <QVariant>

namespace vx {
namespace {

bool isPlainKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A '%' must be followed by two hex digits, so "a%41" passes but "a%4" and "a%zz" fail; the digits
// are skipped after checking.
bool validKey(const QByteArray& key) {
    if (key.isEmpty() || key.size() > kMaxSettingsKeyBytes)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c == '%') {
            if (i + 2 >= key.size())
                return false;
            if (hexValue(key[i + 1]) < 0 || hexValue(key[i + 2]) < 0)
                return false;
            i += 2;
        } else if (!isPlainKeyChar(c)) {
            return false;
        }
    }
    return true;
}

bool parseQuoted(const QByteArray& v, QVariant& out) {
    // Needs at least the two enclosing quotes, so "" yields an empty string.
    if (v.size() < 2 || v.front() != '"' || v.back() != '"')
        return false;
    QByteArray text;
    for (qsizetype i = 1; i < v.size() - 1; ++i) {
        char c = v[i];
        if (c == '"')
            return false; // unescaped quote inside
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash right before the closing quote has nothing to escape, so the value is
        // rejected.
        if (++i >= v.size() - 1)
            return false;
        switch (v[i]) {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            if (i + 2 >= v.size() - 1) // both digits must precede the closing quote
                return false;
            int hi = hexValue(v[i + 1]), lo = hexValue(v[i + 2]);
            if (hi < 0 || lo < 0)
                return false;
            // For example "\x41" adds the byte 0x41; bytes are collected first and only read as
            // UTF-8 at the end, so multi-byte characters may also be given as escapes.
            text += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    out = QString::fromUtf8(text);
    return true;
}

bool parseDword(const QByteArray& digits, QVariant& out) {
    bool ok = false;
    qlonglong n = digits.toLongLong(&ok, 10);
    // Accepts INT32_MIN up to UINT32_MAX. Masking to 32 bits lets unsigned spellings wrap, so
    // "4294967295" reads as -1 and "-1" stays -1.
    if (!ok || n < INT32_MIN || n > UINT32_MAX)
        return false;
    out = static_cast<qint32>(static_cast<quint32>(n & 0xFFFFFFFF));
    return true;
}

bool parseHex(const QByteArray& list, QVariant& out) {
    QByteArray bytes;
    if (!list.isEmpty()) {
        // Each item must be exactly two hex digits: "0a,ff" gives two bytes, while "a", "0a0b" or
        // a trailing comma reject the whole value.
        for (const QByteArray& part : list.split(',')) {
            if (part.size() != 2)
                return false;
            int hi = hexValue(part[0]), lo = hexValue(part[1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes += static_cast<char>(hi * 16 + lo);
        }
    }
    out = bytes;
    return true;
}

bool parseValue(const QByteArray& v, QVariant& out) {
    if (v.startsWith('"'))
        return parseQuoted(v, out);
    if (v.startsWith("dword:"))
        return parseDword(v.mid(6), out);
    if (v.startsWith("hex:"))
        return parseHex(v.mid(4), out);
    // Bare numbers and unquoted text are rejected, so such lines are skipped by the caller.
    return false;
}

QByteArray quote(const QString& s) {
    QByteArray out = "\"";
    for (char c : s.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes and DEL are written as \xHH, for example byte 0x01 as "\x01".
            // Bytes of 0x80 and above pass unchanged, so UTF-8 text stays readable.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += "\\x" +
                       QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    return out + "\"";
}

QByteArray hexList(const QByteArray& bytes) {
    QByteArray out = "hex:";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        // For example {0x0a, 0xff} becomes "hex:0a,ff", and an empty array becomes "hex:", which
        // parseHex reads back as empty.
        out += QByteArray::number(static_cast<unsigned char>(bytes[i]), 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

bool ParseTypedIni(const QByteArray& bytes, QSettings::SettingsMap& out) {
    if (bytes.size() > kMaxSettingsFileBytes)
        return false;
    // Splitting on '\n' and dropping a trailing '\r' accepts both LF and CRLF files. Section
    // headers are ignored, so every key lands in one flat map.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('['))
            continue;
        qsizetype eq = line.indexOf('=');
        // eq <= 0 skips lines without '=' and lines with an empty key. The length cap of 786440
        // characters fits a hex list of the maximum byte count (4 + 3 × 262144 − 1 = 786435).
        if (eq <= 0 || line.size() - eq - 1 > kMaxSettingsValueBytes * 3 + 8)
            continue;
        QByteArray key = line.left(eq);
        if (!validKey(key))
            continue;
        QVariant value;
        if (!parseValue(line.mid(eq + 1), value))
            continue;
        // The size cap is checked after decoding and applies only to byte arrays; quoted text is
        // not limited here beyond the line length.
        if (value.typeId() == QMetaType::QByteArray &&
            value.toByteArray().size() > kMaxSettingsValueBytes)
            continue;
        // Keys are plain ASCII at this point, so Latin-1 conversion is exact. A repeated key
        // replaces the earlier value, so the last line wins.
        out.insert(QString::fromLatin1(key), value);
    }
    return true;
}

bool LooksLikeTypedIni(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxSettingsFileBytes || bytes.contains('\0') ||
        !QUtf8StringView(bytes).isValidUtf8())
        return false;
    // A single comment or section line, or a single line that parses as an entry, is enough; blank
    // lines and malformed lines are passed over.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith(';') || line.startsWith('['))
            return true;
        QSettings::SettingsMap one;
        if (line.contains('=') && ParseTypedIni(line, one) && !one.isEmpty())
            return true;
    }
    return false;
}

QByteArray SerializeTypedIni(const QSettings::SettingsMap& values) {
    // The leading comment line means the output is never empty and always begins with ';', so
    // LooksLikeTypedIni accepts it.
    QByteArray out = "; Vexcord 6 settings: text in quotes, dword:number, hex:bytes\n";
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray key = it.key().toLatin1();
        // Keys with characters outside the key alphabet (non-Latin-1 characters turn into '?') or
        // longer than kMaxSettingsKeyBytes are left out without notice.
        if (!validKey(key))
            continue;
        const QVariant& v = it.value();
        QByteArray text;
        switch (v.typeId()) {
        case QMetaType::Bool:
            // Bools are stored as dword values, so they read back as ints.
            text = v.toBool() ? "dword:1" : "dword:0";
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Integers are truncated to 32 bits, so an unsigned 4294967295 is written as
            // "dword:-1".
            text = "dword:" + QByteArray::number(static_cast<qint32>(v.toLongLong()));
            break;
        case QMetaType::QByteArray:
            text = hexList(v.toByteArray());
            break;
        default:
            // Any other type is stored as its text form, so it reads back as a QString.
            text = quote(v.toString());
            break;
        }
        out += key + '=' + text + '\n';
    }
    return out;
}

QString EncodeSettingsKey(const QString& name) {
    QString out;
    // Works on UTF-8 bytes: each byte outside the plain set, '%' included, becomes uppercase %HH,
    // so "a b" becomes "a%20b" and the mapping can be reversed.
    for (char c : name.toUtf8()) {
        if (isPlainKeyChar(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1")
                       .arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'))
                       .toUpper();
    }
    return out;
}

QString DecodeSettingsKey(const QString& key) {
    QByteArray in = key.toLatin1(), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A '%' that is not followed by two hex digits is kept literally rather than rejected.
        if (in[i] == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 &&
            hexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return QString::fromUtf8(out);
}

} // namespace vx
