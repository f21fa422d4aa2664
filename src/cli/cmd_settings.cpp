// vexcord-cli settings: list, read and change stored options by value code or name.

#include <QRegularExpression>

#include "app/settings.h"
#include "cli/cli_command.h"
#include "cli/setting_checks.h"

namespace vx::cli {
namespace {

// Gives the word shown in the kind column of 'settings list'. The final empty return is reached
// only for a value outside the enumeration, since every listed kind has its own case.
QString kindName(ValueKind k) {
    switch (k) {
    case ValueKind::Bool:
        return QStringLiteral("bool");
    case ValueKind::Int:
        return QStringLiteral("int");
    case ValueKind::Text:
        return QStringLiteral("text");
    case ValueKind::Binary:
        return QStringLiteral("binary");
    case ValueKind::Rect:
        return QStringLiteral("rect");
    case ValueKind::Font:
        return QStringLiteral("font");
    }
    return {};
}

// Casts row.handle to the typed code that row.kind names, then reads and formats the value. Only
// the Bool and Int cases use drive, and only when the row is perDrive. Rect is read by its code
// string and shown as left,top,right,bottom, for example "10,20,110,220". Binary and Font are
// shown as lowercase hex, the same form setValue accepts.
QString showValue(const TSettings& s, const ValueCodeInfo& row, const QString& drive) {
    switch (row.kind) {
    case ValueKind::Bool: {
        const auto& c = *static_cast<const BoolCode*>(row.handle);
        const bool v = row.perDrive ? s.Read(drive, c) : s.Read(c);
        return v ? QStringLiteral("true") : QStringLiteral("false");
    }
    case ValueKind::Int: {
        const auto& c = *static_cast<const IntCode*>(row.handle);
        return QString::number(row.perDrive ? s.Read(drive, c) : s.Read(c));
    }
    case ValueKind::Text:
        return s.Read(*static_cast<const TextCode*>(row.handle));
    case ValueKind::Rect: {
        SettingsRect r;
        // A rectangle that cannot be read gives an empty string, so a missing value is not shown
        // as four zeros.
        if (!s.ReadRect(QString::fromLatin1(row.code), r))
            return {};
        return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
    }
    case ValueKind::Binary:
    case ValueKind::Font:
        return QString::fromLatin1(s.Read(*static_cast<const BinaryCode*>(row.handle)).toHex());
    }
    return {};
}

// Compares in lower case, so "ON" and "Yes" give true and "Off" and "0" give false. Any other
// word, such as "2" or an empty one, gives no value, and the caller reports it.
std::optional<bool> parseBool(const QString& text) {
    const QString t = text.toLower();
    if (t == "true" || t == "1" || t == "yes" || t == "on")
        return true;
    if (t == "false" || t == "0" || t == "no" || t == "off")
        return false;
    return std::nullopt;
}

// Writes the value; returns an error message when it cannot be taken.
QString setValue(TSettings& s, const ValueCodeInfo& row, const QString& drive,
                 const QString& text) {
    // Every kind is parsed and checked before it is written, so a rejected value leaves the stored
    // option unchanged. An empty return means the write took place.
    switch (row.kind) {
    case ValueKind::Bool: {
        auto v = parseBool(text);
        if (!v)
            return QStringLiteral("'%1' is not a boolean (true/false)").arg(text);
        const auto& c = *static_cast<const BoolCode*>(row.handle);
        row.perDrive ? s.Write(drive, c, *v) : s.Write(c, *v);
        return {};
    }
    case ValueKind::Int: {
        bool ok = false;
        const int v = text.toInt(&ok);
        const auto& c = *static_cast<const IntCode*>(row.handle);
        // toInt fails on text such as "12abc" or "", which clears ok and produces the range
        // message. The range test runs first, so CheckIntSetting only ever sees numbers between
        // min and max.
        if (!ok || v < c.min || v > c.max)
            return QStringLiteral("'%1' is not a number from %2 to %3")
                .arg(text)
                .arg(c.min)
                .arg(c.max);
        // CheckIntSetting also receives the settings object. If it returns text, that text becomes
        // the error and nothing is written.
        if (QString why = CheckIntSetting(row, v, s); !why.isEmpty())
            return why;
        row.perDrive ? s.Write(drive, c, v) : s.Write(c, v);
        return {};
    }
    case ValueKind::Text: {
        const auto& c = *static_cast<const TextCode*>(row.handle);
        // Secret text options are refused before any other check, so 'set' can never write them.
        if (c.secret)
            return QStringLiteral("%1 is never stored in the settings file").arg(row.code);
        if (QString why = CheckTextSetting(row, text); !why.isEmpty())
            return why;
        s.Write(c, text);
        return {};
    }
    case ValueKind::Rect: {
        const QStringList parts = text.split(QLatin1Char(','));
        SettingsRect r;
        // Pointers to the four fields let one loop fill them in left, top, right, bottom order.
        int32_t* f[4] = {&r.left, &r.top, &r.right, &r.bottom};
        // Exactly four comma-separated parts are needed: with "1,2,3" the loop never runs and the
        // value is refused.
        bool ok = parts.size() == 4;
        // Each part is trimmed, so "1, 2, 3, 4" is accepted. toInt writes ok, so the loop stops at
        // the first bad part, such as the x in "1,2,x,4".
        for (int i = 0; ok && i < 4; ++i)
            *f[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("'%1' is not a rectangle (left,top,right,bottom)").arg(text);
        s.WriteRect(QString::fromLatin1(row.code), r);
        return {};
    }
    case ValueKind::Binary:
    case ValueKind::Font: {
        const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
        // fromHex skips characters it cannot read, so the bytes are encoded again and compared
        // with the input in lower case. "0A1b" comes back as "0a1b" and passes. "0g" comes back as
        // "00" and odd-length "abc" as "0abc", so both are refused.
        if (bytes.toHex() != text.toLower().toLatin1())
            return QStringLiteral("'%1' is not a hexadecimal byte string").arg(text);
        s.Write(*static_cast<const BinaryCode*>(row.handle), bytes);
        return {};
    }
    }
    return {};
}

// "-5" is a value, not option "5": such words are hidden from the parser behind a mark no
// option starts with, and shown again in the positional arguments.
constexpr QChar kValueMark(0x1);

// Puts kValueMark in front of every argument that starts with a minus and a digit, such as "-5" or
// "-12x". QCommandLineParser then treats it as a plain word, not an unknown option. "--drive" and
// a lone "-" are left as they are.
QStringList markNegativeNumbers(const QStringList& args) {
    static const QRegularExpression negative(QStringLiteral(R"(^-\d)"));
    QStringList out;
    for (const QString& a : args)
        out << (negative.match(a).hasMatch() ? kValueMark + a : a);
    return out;
}

// Works on its own copy of the list and removes one leading kValueMark from each word, so "-5"
// comes back after parsing. Words without the mark pass through unchanged.
QStringList unmarked(QStringList words) {
    for (QString& w : words)
        if (w.startsWith(kValueMark))
            w.remove(0, 1);
    return words;
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, reads and changes stored options, by value code (c16) or\n"
                       "name (GridLines, in any case).\n"
                       "  list              every option: code, kind, value, meaning, name\n"
                       "  get CODE          one option\n"
                       "  set CODE VALUE    change one option"));
    const QCommandLineOption driveOpt(QStringLiteral("drive"),
                                      QStringLiteral("The drive for per-drive options."),
                                      QStringLiteral("NAME"));
    parser.addOption(driveOpt);
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("list, get or set"));
    // The parser receives the marked words, so every word read back from it has to go through
    // unmarked.
    if (!ParseOrExplain(parser, markNegativeNumbers(args)))
        return kExitUsage;

    const QStringList pos = unmarked(parser.positionalArguments());
    const QString action = pos.value(0);
    // In "--drive -1", "-1" was marked before parsing, so the option value must be unmarked as
    // well.
    const QString drive = unmarked({parser.value(driveOpt)}).value(0);
    // The settings are opened before the action is checked, so even an unknown action reports a
    // load error first. A load error does not stop 'set'.
    auto settings = TSettings::OpenForProgramStart();
    // Defaults shown in place of values that could not be read would mislead.
    if (action != QLatin1String("set") && !settings->LoadError().isEmpty()) {
        PrintError(
            QStringLiteral("%1; the stored settings cannot be shown").arg(settings->LoadError()));
        return kExitFailed;
    }

    // 'list' takes no further word, so "list x" falls through to the usage error below.
    if (action == QLatin1String("list") && pos.size() == 1) {
        for (const ValueCodeInfo& row : AllValueCodes()) {
            // A per-drive row shows a hint when --drive is missing. Values are escaped so control
            // characters in stored text cannot break the tab-separated line.
            const QString value = row.perDrive && drive.isEmpty()
                                      ? QStringLiteral("(per drive; use --drive)")
                                      : EscapeControlCharacters(showValue(*settings, row, drive));
            PrintLine(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                          .arg(QLatin1String(row.code), kindName(row.kind), value,
                               QLatin1String(row.meaning), QLatin1String(row.name)));
        }
        return kExitOk;
    }

    const bool isGet = action == QLatin1String("get") && pos.size() == 2;
    const bool isSet = action == QLatin1String("set") && pos.size() == 3;
    if (!isGet && !isSet) {
        PrintError(QStringLiteral("expected 'list', 'get CODE' or 'set CODE VALUE' (see --help)"));
        return kExitUsage;
    }
    // The word is looked up as Latin-1 bytes. A null result means it matched neither a value code
    // nor a name.
    const ValueCodeInfo* row = FindValueCode(pos[1].toLatin1().constData());
    if (!row) {
        PrintError(
            QStringLiteral("unknown value code or name '%1' (see 'settings list')").arg(pos[1]));
        return kExitUsage;
    }
    // Together with the next check, this makes --drive required for per-drive rows and forbidden
    // for all others. As a result, showValue and setValue always receive a drive exactly when the
    // row uses one.
    if (row->perDrive && drive.isEmpty()) {
        PrintError(QStringLiteral("%1 is stored per drive: give --drive NAME").arg(row->code));
        return kExitUsage;
    }
    if (!row->perDrive && !drive.isEmpty()) {
        PrintError(QStringLiteral("%1 is not a per-drive option").arg(row->code));
        return kExitUsage;
    }
    if (isGet) {
        PrintLine(showValue(*settings, *row, drive));
        return kExitOk;
    }
    // A rejected value is a usage error, and Sync is never reached, so nothing is saved.
    if (QString err = setValue(*settings, *row, drive, pos[2]); !err.isEmpty()) {
        PrintError(err);
        return kExitUsage;
    }
    // Sync runs only after a successful write. Its failure is reported with kExitFailed, not a
    // usage code, because the input itself was valid.
    if (!settings->Sync()) {
        PrintError(QStringLiteral("could not save the settings: %1").arg(settings->SyncError()));
        return kExitFailed;
    }
    return kExitOk;
}

// A namespace-scope object that registers run under the name 'settings', together with its
// one-line summary.
RegisterCommand reg({"settings", "list, read and change stored options", run});

} // namespace
} // namespace vx::cli
