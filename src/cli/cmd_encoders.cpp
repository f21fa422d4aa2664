// vexcord-cli encoders: the encoder plug-ins and the system codecs.

#include <QJsonArray>
#include <QJsonObject>

#include "app/settings.h"
#include "cli/cli_command.h"
#include "cli/json_output.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "encode/format_selection.h"
#include "encode/system_codecs.h"
#include "platform/folders.h"

namespace vx::cli {
namespace {

// Implements the encoders command. run loads the encoder plug-ins and the stored system codec
// format, and describe turns each plug-in into a JSON object. The same JSON objects are either
// printed as JSON or read back by printText to make the text listing. Building one tree for both
// outputs keeps them in step, since printText reads only fields that describe and run have put in.
// System codec formats are enumerated only when --system-formats is given.
QJsonObject describe(const EncoderHost& host, uint32_t i) {
    QJsonArray subformats;
    const QStringList names = SubformatNames(host, i);
    for (int s = 0; s < names.size(); ++s) {
        QJsonArray files;
        // A subformat's file formats have no count, so the loop asks for index 0, 1 and so on
        // until PluginFileFormat returns null.
        for (int f = 0;; ++f) {
            const FileFormatInfo* ff = PluginFileFormat(host, i, s, f);
            if (!ff)
                break;
            files.append(QJsonObject{{"extension", QString::fromUtf8(ff->extension)},
                                     {"tagging", ff->tagging != 0}});
        }
        subformats.append(QJsonObject{{"index", s}, {"name", names[s]}, {"fileFormats", files}});
    }
    // The short id and the file name both come from the loaded name at the same index i as the
    // plug-in's table entry.
    return QJsonObject{{"index", static_cast<int>(i)},
                       {"name", host.EncoderName(i)},
                       {"id", EncoderShortId(host.LoadedNames()[i])},
                       {"file", QString::fromStdString(host.LoadedNames()[i])},
                       {"subformats", subformats}};
}

void printText(const QJsonArray& encoders, const QJsonObject& system) {
    for (const QJsonValue& v : encoders) {
        const QJsonObject e = v.toObject();
        // Indices are right-aligned to width 2, so 3 prints as ' 3' and the columns line up up to
        // 99.
        PrintLine(QStringLiteral("%1  %2 (%3)")
                      .arg(e["index"].toInt(), 2)
                      .arg(e["name"].toString(), e["id"].toString()));
        for (const QJsonValue& sv : e["subformats"].toArray()) {
            const QJsonObject s = sv.toObject();
            QStringList files;
            for (const QJsonValue& fv : s["fileFormats"].toArray()) {
                const QJsonObject f = fv.toObject();
                const QString ext = f["extension"].toString();
                // An empty extension prints as 'no file', and a format with tagging gets ' tagged'
                // after its extension.
                files << (ext.isEmpty() ? QStringLiteral("no file") : ext) +
                             (f["tagging"].toBool() ? QStringLiteral(" tagged") : QString());
            }
            PrintLine(QStringLiteral("      %1  %2  [%3]")
                          .arg(s["index"].toInt(), 2)
                          .arg(s["name"].toString(), files.join(QStringLiteral(", "))));
        }
    }
    PrintLine(QString());
    // With no chosen format the line shows kNoAcmFormatText; otherwise it shows 'tag, format ->
    // extension'.
    PrintLine(QStringLiteral("System codecs (index %1): %2")
                  .arg(kAcmEncoderIndex)
                  .arg(system["chosen"].toBool()
                           ? system["tagName"].toString() + QStringLiteral(", ") +
                                 system["formatName"].toString() + QStringLiteral(" -> ") +
                                 system["extension"].toString()
                           : QString::fromLatin1(kNoAcmFormatText)));
    // The formats key exists only when --system-formats was set, so the full list is printed only
    // then.
    if (system.contains("formats")) {
        const QJsonArray formats = system["formats"].toArray();
        for (int i = 0; i < formats.size(); ++i) {
            const QJsonObject f = formats[i].toObject();
            PrintLine(QStringLiteral("  %1  %2: %3")
                          .arg(i, 3)
                          .arg(f["tagName"].toString(), f["formatName"].toString()));
        }
    }
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists every loaded encoder plug-in with its index, name, short id, subformats and "
        "file formats, and the system codec format chosen for ripping."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    const QCommandLineOption all(QStringLiteral("system-formats"),
                                 QStringLiteral("Also list every system codec format."));
    parser.addOption(json);
    parser.addOption(all);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;

    // Stale encoder copies are removed from the user runtime folder before the plug-ins are
    // loaded.
    DeleteStaleEncoderCopies(UserRuntimeFolder());
    EncoderHost host;
    host.LoadEncoderPlugins();
    auto settings = TSettings::OpenForProgramStart();
    SystemCodecs codecs;
    codecs.LoadAcmFormat(*settings);

    QJsonArray encoders;
    // Each plug-in's position in the host table becomes its index in the output, from 0 to the
    // table size minus one.
    for (uint32_t i = 0; i < host.Table().size(); ++i)
        encoders.append(describe(host, i));
    QString tag, format;
    const bool chosen = codecs.GetAcmFormatNames(&tag, &format);
    QJsonObject system{
        {"index", static_cast<int>(kAcmEncoderIndex)},
        {"chosen", chosen},
        {"tagName", tag},
        {"formatName", format},
        {"extension", QString::fromUtf8(codecs.GetAcmFileFormat(nullptr).extension)}};
    if (parser.isSet(all)) {
        QJsonArray formats;
        for (const SystemCodecFormat& f : EnumerateSystemCodecFormats())
            formats.append(QJsonObject{{"tagName", f.tagName}, {"formatName", f.formatName}});
        system["formats"] = formats;
    }
    if (parser.isSet(json)) {
        const QJsonObject root{{"encoders", encoders}, {"systemCodecs", system}};
        PrintJson(root);
    } else {
        printText(encoders, system);
    }
    return kExitOk;
}

RegisterCommand reg({"encoders", "list the encoders and their formats", run});

} // namespace
} // namespace vx::cli
