/*
 * Turns the external-command template into an argument vector. SplitCommandLine cuts the text at
 * unquoted spaces, and ExpandCommandTemplate then substitutes the output paths inside each
 * argument, so a path containing spaces stays one argument.
 */
#include "naming/command_template.h"

namespace vx {

QStringList SplitCommandLine(const QString& commandLine) {
    QStringList args;
    QString current;
    bool inQuotes = false, haveArg = false;
    // Only the space character separates arguments, and a run of spaces adds no empty argument. A
    // quote inside a word only groups, so a"b c"d gives ab cd. An unclosed quote runs to the end
    // of the text.
    for (QChar c : commandLine) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            haveArg = true; // "" is an empty argument
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (haveArg)
                args << current;
            current.clear();
            haveArg = false;
        } else {
            current += c;
            haveArg = true;
        }
    }
    if (haveArg)
        args << current;
    return args;
}

QStringList ExpandCommandTemplate(const QString& commandTemplate, const QString& outputPath,
                                  const QString& outputPathWithoutExtension) {
    static const QLatin1StringView kFile1("filename1>"), kFile2("filename2>");
    QStringList out;
    for (const QString& arg : SplitCommandLine(commandTemplate)) {
        QString expanded;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            const QChar c = arg[i];
            if (c == QLatin1Char('>'))
                continue;
            if (c != QLatin1Char('<')) {
                expanded += c;
                continue;
            }
            // Both placeholder names are 10 characters long including their ">", and matching
            // ignores case. i += 10 plus the loop's own step moves past the closing ">". An
            // unmatched "<" is dropped, and the text after it is kept.
            const QString next = arg.mid(i + 1, 10).toLower();
            if (next == kFile1) {
                expanded += outputPath;
                i += 10;
            } else if (next == kFile2) {
                expanded += outputPathWithoutExtension;
                i += 10;
            }
        }
        out << expanded;
    }
    return out;
}

} // namespace vx
