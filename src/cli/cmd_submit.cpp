// vexcord-cli submit: sends the disc data kept in the local CD database to the CDDB
// service, with the next revision.

#include <QTextStream>

#include "app/settings.h"
#include "cd/disc_ids.h"
#include "cli/cli_command.h"
#include "cli/cli_freedb.h"
#include "metadata/disc_metadata.h"
#include "metadata/freedb_submit.h"
#include "metadata/xmcd.h"

namespace vx::cli {
namespace {

// Replaces CRLF first and then each lone LF with a space. In the other order, "a\r\nb" would keep
// its CR and become "a\r b".
QString oneLine(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int run(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Submits the disc data held in the local CD database for the disc in a drive to "
        "freedb. --dry-run prints the headers and the record instead of sending them."));
    const QCommandLineOption device = DeviceOption();
    const QCommandLineOption email(QStringLiteral("email"),
                                   QStringLiteral("Your e-mail address (default: setting ba6)."),
                                   QStringLiteral("ADDR"));
    const QCommandLineOption category(QStringLiteral("category"),
                                      QStringLiteral("freedb category when the genre is none: ") +
                                          FreedbCategories().join(QStringLiteral(", ")) +
                                          QLatin1Char('.'),
                                      QStringLiteral("C"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Print what would be sent; send nothing."));
    const FreedbOptions freedb;
    parser.addOption(device);
    parser.addOption(email);
    parser.addOption(category);
    parser.addOption(dryRun);
    freedb.AddTo(parser);
    if (!ParseOptionsOnly(parser, args))
        return kExitUsage;
    // The category is checked only when it is given. Without it, PrepareSubmission reports
    // NoCategory if the disc's genre is not a freedb category either.
    if (parser.isSet(category) && !IsFreedbCategory(parser.value(category))) {
        PrintError(QStringLiteral("--category must be one of: %1")
                       .arg(FreedbCategories().join(QStringLiteral(", "))));
        return kExitUsage;
    }
    auto settings = TSettings::OpenForProgramStart();
    FreedbServerSettings server;
    int timeout = 0;
    if (!freedb.Read(parser, *settings, server, timeout))
        return kExitUsage;
    const QString address = parser.isSet(email) ? parser.value(email) : server.email;

    OpenedDrive opened;
    CDDA_TOC toc;
    if (!ReadDiscToc(parser.value(device), opened, toc))
        return kExitFailed;
    TrackListModel list;
    DiscLoadHooks hooks;
    SetLocalDatabaseHooks(hooks);
    // Only data held in the local database is submitted. Any other source, or none, ends the
    // command and prints the local disc id, so the user can tell which entry is missing.
    if (LoadDisc(toc, DiscLoadOptions{false, false}, hooks, list) !=
        DiscDataSource::LocalDatabase) {
        PrintError(QStringLiteral("disc %1 is not in the local CD database: look it up "
                                  "('vexcord-cli lookup') or save its data first")
                       .arg(FormatLocalDiscId(ComputeLocalDiscId(toc))));
        return kExitFailed;
    }

    FreedbSubmission submission;
    // The new revision is the stored one plus one, so 3 becomes 4. The local copy gets this number
    // only at SaveDiscData, after the server has accepted it.
    const uint32_t revision = StoredRevision(toc) + 1;
    switch (PrepareSubmission(toc, list, address, parser.value(category), revision, submission)) {
    case SubmitProblem::None:
        break;
    case SubmitProblem::NoEmail:
        PrintError(QStringLiteral("%1 (--email ADDR, or 'vexcord-cli settings set ba6 ADDR')")
                       .arg(QLatin1String(kSubmitNeedsEmail)));
        return kExitUsage;
    case SubmitProblem::EmptyData:
        PrintError(oneLine(QLatin1String(kSubmitEmptyDataMessage)));
        return kExitFailed;
    case SubmitProblem::NoCategory:
        PrintError(QStringLiteral("the genre '%1' is not a freedb category: choose one with "
                                  "--category (%2)")
                       .arg(list.disc.genre, FreedbCategories().join(QStringLiteral(", "))));
        return kExitUsage;
    }

    // A dry run writes the headers, a CRLF and the body to stdout as UTF-8. It sends nothing and
    // leaves the local database unchanged.
    if (parser.isSet(dryRun)) {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        out << submission.headers << "\r\n" << submission.body;
        return kExitOk;
    }

    // The status line goes to stderr so that stdout holds only result lines.
    std::fprintf(stderr, "%s\n", kSubmittingStatus);
    std::atomic<bool> cancel{false};
    HttpReply reply;
    {
        // The inner block limits the life of the CancelAfter object to the request: it is
        // destroyed as soon as PostSubmission returns.
        CancelAfter limit(cancel, timeout);
        reply = PostSubmission(server, submission.headers, submission.body, cancel);
    }
    // Empty text together with reply code 0 is treated as no answer at all and is reported with
    // reply.error. Any other reply is passed to JudgeSubmitReply.
    if (reply.text.empty() && reply.replyCode == 0) {
        PrintError(QStringLiteral("the freedb server did not answer (%1)")
                       .arg(QString::fromStdString(reply.error)));
        return kExitFailed;
    }
    const SubmitVerdict verdict = JudgeSubmitReply(reply);
    if (!verdict.accepted) {
        // On refusal the message names revision - 1, because the local database has not been
        // changed.
        PrintError(QStringLiteral("the freedb server did not accept the submission; the local "
                                  "database keeps revision %1. Server: %2")
                       .arg(revision - 1)
                       .arg(verdict.serverLine.isEmpty() ? QStringLiteral("(no reply text)")
                                                         : verdict.serverLine));
        return kExitFailed;
    }
    PrintLine(oneLine(QLatin1String(kSubmitCompleted)));
    PrintLine(QStringLiteral("Server: %1").arg(verdict.serverLine));
    QString error;
    // Saving with submission.revision means the next submit counts on from it. A failure here
    // still exits with kExitFailed, even though the server already holds the data.
    if (!SaveDiscData(toc, list, submission.revision, &error)) {
        PrintError(QStringLiteral("the submitted revision %1 could not be kept in the local "
                                  "database: %2")
                       .arg(submission.revision)
                       .arg(error));
        return kExitFailed;
    }
    return kExitOk;
}

RegisterCommand reg({"submit", "send the disc data of the local database to freedb", run});

} // namespace
} // namespace vx::cli
