/*
 * Drives a TerminalObserver through the events of a failed track and an escaping case, and
 * compares the bytes it writes in its text and JSON styles. Output goes to an in-memory FILE from
 * open_memstream. Each observer lives in an inner block so it is destroyed before fclose, and only
 * after fclose are buffer and size valid; the buffer must then be released with free.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <gtest/gtest.h>

#include "cli/terminal_observer.h"

namespace {

using vx::cli::TerminalObserver;

QByteArray runTrack(TerminalObserver::Style style) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    {
        TerminalObserver o(style, out);
        o.StatusLine("Initializing...", vx::StatusStyle::Plain);
        o.NewTrack({"Track 1 of 1 (Track 3)", "/m/03.flac", "Extracting Song..."});
        o.Progress({25, 50});
        // AppendStatus adds to the last status line instead of starting a new one, so StatusLines
        // holds three entries, not four.
        o.AppendStatus("Failed (Read error)");
        o.Finished(
            {vx::JobOutcome::Failed, "Done, 0 track(s) were successfully extracted, 1 failed"});
        EXPECT_EQ(o.StatusLines(),
                  (QStringList{"Initializing...", "Extracting Song...Failed (Read error)",
                               "Done, 0 track(s) were successfully extracted, 1 failed"}));
    }
    std::fclose(out);
    // size counts only the written bytes, not the terminating zero that open_memstream adds.
    QByteArray text(buffer, static_cast<qsizetype>(size));
    std::free(buffer);
    return text;
}

TEST(TerminalObserver, PlainTextHasOneLinePerStatus) {
    const QByteArray text = runTrack(TerminalObserver::Style::Text);
    EXPECT_EQ(text, QByteArray("Initializing...\n"
                               "Track 1 of 1 (Track 3): /m/03.flac\n"
                               "Extracting Song...Failed (Read error)\n"
                               "Done, 0 track(s) were successfully extracted, 1 failed\n"));
}

TEST(TerminalObserver, JsonIsOneObjectPerEvent) {
    // trimmed drops the final newline, so split gives no empty last line for the JSON parser to
    // reject.
    const QList<QByteArray> lines = runTrack(TerminalObserver::Style::Json).trimmed().split('\n');
    QStringList events;
    for (const QByteArray& line : lines) {
        QJsonParseError err;
        const QJsonObject o = QJsonDocument::fromJson(line, &err).object();
        ASSERT_EQ(err.error, QJsonParseError::NoError) << line.constData();
        events << o["event"].toString();
    }
    // Each of the five calls writes exactly one JSON object, in call order, with its own event
    // name.
    EXPECT_EQ(events, (QStringList{"status", "track", "progress", "status-append", "done"}));
    EXPECT_TRUE(lines.last().contains("1 failed"));
}

TEST(TerminalObserver, ControlCharactersFromDiscDataAreShownEscaped) {
    for (auto style : {TerminalObserver::Style::Text, TerminalObserver::Style::Json}) {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&buffer, &size);
        {
            TerminalObserver o(style, out);
            // Track path, status and end line carrying ESC and BEL bytes, as disc data might.
            o.NewTrack({"Track 1 of 1", "/m/01 \x1b]0;x\x07.flac", "Extracting \x1b[2J..."});
            o.Finished({vx::JobOutcome::Succeeded, "Done \x1b[31m"});
        }
        std::fclose(out);
        const QByteArray text(buffer, static_cast<qsizetype>(size));
        std::free(buffer);
        EXPECT_FALSE(text.contains('\x1b')) << text.constData();
        EXPECT_FALSE(text.contains('\x07'));
        if (style == TerminalObserver::Style::Text)
            EXPECT_EQ(text, QByteArray("Track 1 of 1: /m/01 \\x1b]0;x\\x07.flac\n"
                                       "Extracting \\x1b[2J...\n"
                                       "Done \\x1b[31m\n"));
        else
            EXPECT_TRUE(text.contains("\\u001b]0;x\\u0007.flac")) << text.constData();
    }
}

} // namespace
