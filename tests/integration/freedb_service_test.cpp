// The freedb lookup and submission against a CDDB service on loopback.

#include <QFile>
#include <gtest/gtest.h>

#include "cd/disc_ids.h"
#include "cd/toc_test_support.h"
#include "cddb_test_server.h"
#include "metadata/disc_metadata.h"
#include "metadata/freedb_identity.h"
#include "metadata/freedb_worker.h"
#include "support/temp_home.h"

namespace vx {
namespace {

using test::CddbFixture;
using test::CddbTestServer;
using test::HttpResponse;
using test::ReceivedRequest;
using test::ServerResponse;

// Tracks at LBA 0, 15000 and 30000 with the lead-out at 45000. The query adds 150 to each, and
// (45000 + 150) / 75 = 602 s of disc length.
const CDDA_TOC kToc = test::MakeToc({0, 15000, 30000}, 45000);
// The id comes from the code under test, so the tests never hard-code it.
const std::string kDiscId = FormatFreedbDiscId(ComputeFreedbDiscId(kToc)).toStdString();

// Points at a loopback host:port and sets the email that the hello argument is built from.
FreedbServerSettings serverAt(const std::string& hostPort) {
    FreedbServerSettings s;
    s.server = QString::fromStdString(hostPort);
    s.email = "jane@example.org";
    return s;
}

// Synchronous lookup on the calling thread, with a fresh cancel flag that is never set.
FreedbQueryResult lookup(const FreedbServerSettings& settings) {
    std::atomic<bool> cancel{false};
    return RunFreedbQuery(FreedbDiscOf(kToc), settings, cancel);
}

TEST(FreedbService, AnExactMatchIsReadAndApplied) {
    CddbTestServer server;
    server.AddRecord("rock", kDiscId, "The Testers / Loopback Sessions", CddbFixture("album.xmcd"));
    const FreedbQueryResult result = lookup(serverAt(server.HostPort()));
    ASSERT_EQ(result.matches.size(), 1u);
    EXPECT_EQ(result.queryCode, 200);
    EXPECT_EQ(result.matches[0].ListText(), "The Testers / Loopback Sessions [rock]");

    // One query and one read: an exact match (code 200) still needs a read to fetch the record.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // "3" is the track count, then the offsets with 150 added and the 602-second length.
    EXPECT_EQ(CddbTestServer::Command(requests[0]),
              "cddb query " + kDiscId + " 3 150 15150 30150 602");
    // The email's '@' and the field separators appear as '+' in the hello argument, followed by
    // the client name and version.
    EXPECT_EQ(CddbTestServer::Argument(requests[0], "hello"), "jane+example.org+Vexcord+6.2.0.1");
    EXPECT_EQ(CddbTestServer::Argument(requests[0], "proto"), "6");
    EXPECT_EQ(CddbTestServer::Command(requests[1]), "cddb read rock " + kDiscId);

    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    uint32_t revision = 0;
    ASSERT_TRUE(ApplyFreedbMatch(result.matches[0], kToc, list, revision));
    // The revision comes from the record being applied.
    EXPECT_EQ(revision, 3u);
    EXPECT_EQ(list.disc.artist, "The Testers");
    EXPECT_EQ(list.disc.album, "Loopback Sessions");
    EXPECT_EQ(list.disc.genre, "Indie Rock");
    EXPECT_EQ(list.rows[1].caption, QString::fromUtf8("Über die Brücke – 東京"));
    EXPECT_EQ(list.rows[2].caption, "A title that is long enough to be sent over two lines by the "
                                    "server, which is what the service does");
    // Extended text keeps its CRLF and its single backslash after unescaping.
    EXPECT_EQ(list.disc.extendedText, "Recorded live.\r\nMixed at home \\ on tape.");
}

TEST(FreedbService, SeveralMatchesAreEachRead) {
    CddbTestServer server;
    server.AddRecord("rock", kDiscId, "The Testers / Loopback Sessions", CddbFixture("album.xmcd"));
    server.AddRecord("misc", kDiscId, "Various / Summer Mix", CddbFixture("compilation.xmcd"));
    server.AddRecord("jazz", kDiscId, "Someone Else / Another Record", CddbFixture("other.xmcd"));

    // Records every MatchRead with its "first" flag, and whether QueryFinished reported any match.
    struct Recorder : FreedbQueryObserver {
        std::vector<std::pair<QString, bool>> seen;
        bool finished = false;
        void MatchRead(const FreedbMatch& m, bool first) override {
            seen.push_back({m.ListText(), first});
        }
        void QueryFinished(bool any) override { finished = any; }
    } recorder;
    std::atomic<bool> cancel{false};
    const FreedbQueryResult result =
        RunFreedbQuery(FreedbDiscOf(kToc), serverAt(server.HostPort()), cancel, &recorder);
    // Several records for one disc id give code 211, and each listed match is then read.
    EXPECT_EQ(result.queryCode, 211);
    EXPECT_EQ(server.Requests().size(), 4u); // the query and three reads
    ASSERT_EQ(recorder.seen.size(), 3u);
    EXPECT_EQ(recorder.seen[0],
              (std::pair<QString, bool>{"The Testers / Loopback Sessions [rock]", true}));
    EXPECT_EQ(recorder.seen[1], (std::pair<QString, bool>{"Various / Summer Mix [misc]", false}));
    EXPECT_EQ(recorder.seen[2].first, "Someone Else / Another Record [jazz]");
    EXPECT_TRUE(recorder.finished);

    // The compilation, when chosen, splits into artists and titles.
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    // Starts at 9 so that the assertion shows the applied record's revision overwrites it, even
    // when that value is 0.
    uint32_t revision = 9;
    ASSERT_TRUE(ApplyFreedbMatch(result.matches[1], kToc, list, revision));
    EXPECT_EQ(revision, 0u);
    // A compilation record puts the shared compilation artist on the disc and splits each track
    // into artist and title.
    EXPECT_EQ(list.disc.artist, kCompilationDiscArtist);
    EXPECT_EQ(list.disc.genre, "Misc");
    EXPECT_EQ(list.rows[2].artist, "Gamma");
    EXPECT_EQ(list.rows[2].caption, "Sand");
}

TEST(FreedbService, AReadThatFailsLeavesThatMatchOut) {
    CddbTestServer server;
    server.AddRecord("rock", kDiscId, "A / B", CddbFixture("album.xmcd"));
    server.AddRecord("jazz", kDiscId, "C / D", CddbFixture("other.xmcd"));
    // Only the read of the rock record is answered with 401; nullopt lets every other request
    // reach the normal records.
    server.SetOverride([](const ReceivedRequest& r) -> std::optional<ServerResponse> {
        // rfind with position 0 is a prefix test.
        if (CddbTestServer::Command(r).rfind("cddb read rock", 0) == 0)
            return HttpResponse(200, "OK", "401 rock No such CD entry in database.\r\n");
        return std::nullopt;
    });
    const FreedbQueryResult result = lookup(serverAt(server.HostPort()));
    ASSERT_EQ(result.matches.size(), 1u);
    EXPECT_EQ(result.matches[0].entry.category, "jazz");
}

TEST(FreedbService, NoMatchAndErrorsGiveNothing) {
    CddbTestServer server; // knows no disc: 202
    FreedbQueryResult none = lookup(serverAt(server.HostPort()));
    EXPECT_TRUE(none.matches.empty());
    EXPECT_EQ(none.queryCode, 202);
    // With no match, the error holds the server's status line without its CRLF.
    EXPECT_EQ(none.error, "202 No match for disc ID " + QString::fromStdString(kDiscId) + ".");
    EXPECT_EQ(server.Requests().size(), 1u);

    // Every request now gets HTTP 500, and the error becomes the HTTP status line.
    server.SetOverride([](const ReceivedRequest&) -> std::optional<ServerResponse> {
        return HttpResponse(500, "Internal Server Error", "oops");
    });
    FreedbQueryResult failed = lookup(serverAt(server.HostPort()));
    EXPECT_TRUE(failed.matches.empty());
    EXPECT_EQ(failed.error, "HTTP/1.0 500 Internal Server Error");
}

TEST(FreedbService, RedirectsAreFollowedWhenTheyNameALocation) {
    // The configured server has moved: every request is sent on to the service.
    CddbTestServer service;
    service.AddRecord("rock", kDiscId, "A / B", CddbFixture("album.xmcd"));
    CddbTestServer moved;
    bool withLocation = true;
    // withLocation is captured by reference, so flipping it at 724 changes this same override.
    moved.SetOverride([&](const ReceivedRequest& r) -> std::optional<ServerResponse> {
        if (!withLocation)
            return HttpResponse(302, "Found", "", {"Server: test"});
        return HttpResponse(302, "Found", "",
                            {"Location: http://" + service.HostPort() + r.Target()});
    });
    // The query and the read are each redirected once, so each server sees two requests.
    const FreedbQueryResult result = lookup(serverAt(moved.HostPort()));
    ASSERT_EQ(result.matches.size(), 1u);
    EXPECT_EQ(moved.Requests().size(), 2u);
    EXPECT_EQ(service.Requests().size(), 2u);

    withLocation = false;
    const FreedbQueryResult stuck = lookup(serverAt(moved.HostPort()));
    EXPECT_TRUE(stuck.matches.empty());
    // A 302 with no Location fails the lookup, and the service gets no new request.
    EXPECT_EQ(stuck.error, "redirect without a location");
    EXPECT_EQ(service.Requests().size(), 2u);
}

TEST(FreedbService, AServerThatNeverClosesEndsWhenTheWorkerIsCancelled) {
    CddbTestServer server;
    server.SetOverride([](const ReceivedRequest&) -> std::optional<ServerResponse> {
        // The list arrives, but the connection never closes, so a reader waiting for the end of
        // the reply would block.
        ServerResponse r = HttpResponse(200, "OK", "211 list follows\r\nrock 1 A\r\n");
        r.ending = ServerResponse::Ending::HoldOpen;
        return r;
    });
    FreedbWorkerSlot slot;
    std::atomic<bool> done{false};
    FreedbQueryResult result;
    slot.Start([&](const std::atomic<bool>& cancel) {
        result = RunFreedbQuery(FreedbDiscOf(kToc), serverAt(server.HostPort()), cancel);
        done = true;
    });
    // Waits at most 250 × 20 ms = 5 s for the query to reach the server.
    for (int i = 0; i < 250 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(slot.Running());
    EXPECT_EQ(server.Connections(), 1);
    int pumped = 0;
    // The assertions straight after show that Cancel returns only once the worker has finished and
    // recorded "cancelled".
    slot.Cancel([&] { ++pumped; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(slot.Running());
    EXPECT_TRUE(result.matches.empty());
    EXPECT_EQ(result.error, "cancelled");
    // Still one connection: the listed match was never read.
    EXPECT_EQ(server.Connections(), 1); // no read was started after the cancel
}

TEST(FreedbService, StartingAWorkerCancelsTheOneRunning) {
    CddbTestServer stuck;
    stuck.SetOverride([](const ReceivedRequest&) -> std::optional<ServerResponse> {
        ServerResponse r = HttpResponse(200, "OK", "");
        r.ending = ServerResponse::Ending::HoldOpen;
        return r;
    });
    CddbTestServer service;
    service.AddRecord("rock", kDiscId, "A / B", CddbFixture("album.xmcd"));

    struct Recorder : FreedbQueryObserver {
        std::atomic<int> matches{0};
        std::atomic<int> finished{0};
        void MatchRead(const FreedbMatch&, bool) override { ++matches; }
        void QueryFinished(bool) override { ++finished; }
    };
    // Shared ownership lets the worker thread keep its observer alive while the test reads it.
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    FreedbWorkerSlot slot;
    StartFreedbQuery(slot, kToc, serverAt(stuck.HostPort()), first);
    // 300 ms lets the first worker reach the held-open reply; it must still be unfinished.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(first->finished, 0);

    StartFreedbQuery(slot, kToc, serverAt(service.HostPort()), second);
    // Starting on a busy slot cancels and finishes the running query before the new one begins.
    EXPECT_EQ(first->finished, 1); // cancelled before the second started
    EXPECT_EQ(first->matches, 0);
    // Waits at most 200 × 20 ms = 4 s for the second query to finish.
    for (int i = 0; i < 200 && slot.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second->matches, 1);

    // A submission takes the same slot.
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    list.disc.artist = "A";
    list.disc.genre = "Rock";
    for (TrackRow& row : list.rows)
        row.caption = "Song";
    FreedbSubmission submission;
    // No category argument is given; the submission takes its category from the disc's genre
    // "Rock".
    ASSERT_EQ(PrepareSubmission(kToc, list, "a@b.c", {}, 1, submission), SubmitProblem::None);
    std::vector<QString> statuses;
    // -1 tells "never called" apart from false (0) and true (1).
    std::atomic<int> answered{-1};
    StartFreedbSubmit(
        slot, serverAt(service.HostPort()), submission,
        [&](const QString& s) { statuses.push_back(s); }, [&](bool a) { answered = a; });
    for (int i = 0; i < 200 && slot.Running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(service.Requests().back().Method(), "POST");
    // One status message while sending, then an empty status that clears it.
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], "Submitting disc data to the freedb server...");
    EXPECT_EQ(statuses[1], "");
}

TEST(FreedbService, ANulInAReplyCutsItsPieceButNothingElse) {
    CddbTestServer server;
    std::string record = CddbFixture("other.xmcd");
    // The length argument is needed because a plain C string would stop at the NUL, so the NUL and
    // "garbage" are inserted in front of the TTITLE1 line.
    record.insert(record.find("TTITLE1="), std::string("\0garbage", 8));
    server.AddRecord("jazz", kDiscId, "Someone Else / Another Record", record);
    const FreedbQueryResult result = lookup(serverAt(server.HostPort()));
    ASSERT_EQ(result.matches.size(), 1u);
    // Text before the NUL survives; the rest of that piece, up to and including TTITLE2, is
    // dropped, but the match is still read.
    const QString& reply = result.matches[0].reply;
    EXPECT_TRUE(reply.contains("TTITLE0=One")); // before the NUL
    EXPECT_FALSE(reply.contains("garbage"));
    EXPECT_FALSE(reply.contains("TTITLE2=")); // the rest of that piece
}

TEST(FreedbService, AProxyWithBasicAuthenticationCarriesTheRequests) {
    CddbTestServer proxy;
    // The password holds ':' and '@', which test how the credentials are encoded.
    proxy.RequireProxyCredentials("proxyuser:s3cr:t@");
    proxy.AddRecord("rock", kDiscId, "A / B", CddbFixture("album.xmcd"));
    // The configured server is never contacted directly; only the proxy sees its name.
    FreedbServerSettings settings = serverAt("cddb.example");
    settings.proxy.use = true;
    settings.proxy.server = QString::fromStdString(proxy.HostPort());
    settings.proxy.user = "proxyuser";
    settings.proxy.password = "s3cr:t@";
    const FreedbQueryResult result = lookup(settings);
    ASSERT_EQ(result.matches.size(), 1u);
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Through a proxy, the request line carries the absolute URL with the default port 80.
    EXPECT_EQ(requests[0].requestLine.rfind(
                  "GET http://cddb.example:80/~cddb/cddb.cgi?cmd=cddb+query+", 0),
              0u)
        << requests[0].requestLine;
    // The Host header names the configured server, not the proxy.
    EXPECT_EQ(requests[0].Header("Host"), "cddb.example");

    // A wrong proxy password makes the lookup give no matches.
    settings.proxy.password = "wrong";
    EXPECT_TRUE(lookup(settings).matches.empty());
}

TEST(FreedbService, ASubmissionSendsTheRecordAndTheNextRevision) {
    // A separate local store, so StoredRevision starts from what this test saves.
    const QString db = test::MakeTempFolder("submit") + "CDPLAYER.INI";
    CddbTestServer server;
    server.AddRecord("rock", kDiscId, "The Testers / Loopback Sessions", CddbFixture("album.xmcd"));
    const FreedbServerSettings settings = serverAt(server.HostPort());

    // Look up, apply and save (revision 3 from the record).
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    const FreedbQueryResult found = lookup(settings);
    ASSERT_EQ(found.matches.size(), 1u);
    uint32_t revision = 0;
    ASSERT_TRUE(ApplyFreedbMatch(found.matches[0], kToc, list, revision));
    ASSERT_TRUE(SaveDiscData(kToc, list, revision, nullptr, db));
    list.disc.genre = "Rock";
    list.disc.extendedText = "Line one\r\nLine two with a \\ backslash";
    // A 200-character title: after the 8-character "TTITLE0=" key each line holds at most 70
    // characters, so the title must wrap.
    list.rows[0].caption = QString(200, 'x');

    for (uint32_t expected : {4u, 5u}) {
        FreedbSubmission submission;
        // The next revision is the stored one plus 1: 3 from the applied record gives 4, then 5.
        ASSERT_EQ(PrepareSubmission(kToc, list, settings.email, {}, StoredRevision(kToc, db) + 1,
                                    submission),
                  SubmitProblem::None);
        std::atomic<bool> cancel{false};
        const HttpReply reply =
            PostSubmission(settings, submission.headers, submission.body, cancel);
        ASSERT_EQ(reply.text, "200 OK, submission has been sent.\r\n");
        // Saving the submitted revision is what makes the next round's StoredRevision return it.
        ASSERT_TRUE(SaveDiscData(kToc, list, submission.revision, nullptr, db));

        const ReceivedRequest post = server.Requests().back();
        EXPECT_EQ(post.requestLine, "POST /~cddb/submit.cgi HTTP/1.0");
        EXPECT_EQ(post.Header("Category"), "rock");
        EXPECT_EQ(post.Header("Discid"), kDiscId);
        EXPECT_EQ(post.Header("User-Email"), "jane@example.org");
        EXPECT_EQ(post.Header("Submit-Mode"), "submit");
        EXPECT_EQ(post.Header("Charset"), "UTF-8");
        EXPECT_EQ(post.Header("X-Cddbd-Note"), "Vexcord - https://vexcord.example/");
        // Content-Length must equal the body's size in bytes.
        EXPECT_EQ(post.Header("Content-Length"), std::to_string(post.body.size()));

        const QString body = QString::fromUtf8(post.body);
        EXPECT_TRUE(body.contains(QStringLiteral("\n# Revision: %1\n").arg(expected))) << expected;
        EXPECT_TRUE(body.contains("\nDISCID=" + QString::fromStdString(kDiscId) + "\n"));
        EXPECT_TRUE(body.contains("\nDTITLE=The Testers / Loopback Sessions\n"));
        EXPECT_TRUE(body.contains("\nDYEAR=2004\n"));
        EXPECT_TRUE(body.contains("\nDGENRE=Rock\n"));
        EXPECT_TRUE(body.contains(QString::fromUtf8("\nTTITLE1=Über die Brücke – 東京\n")));
        // CRLF in the extended text is sent as the two characters \n, and a backslash is doubled.
        EXPECT_TRUE(body.contains("\nEXTD=Line one\\nLine two with a \\\\ backslash\n"));
        EXPECT_TRUE(body.contains("\nEXTT1=First take\n"));
        // The frame offsets and the disc length go in as comment lines before the data fields.
        EXPECT_TRUE(body.contains("#\t150\n#\t15150\n#\t30150\n#\n# Disc length: 602 seconds\n"));
        EXPECT_TRUE(body.endsWith("\nPLAYORDER=\n"));
        // The 200-character title comes as three lines of at most 78 characters.
        QStringList titleLines;
        for (const QString& line : body.split('\n'))
            if (line.startsWith("TTITLE0="))
                titleLines << line;
        // Exactly three lines, each checked against the 78-character limit.
        ASSERT_EQ(titleLines.size(), 3);
        for (const QString& line : titleLines)
            EXPECT_LE(line.size(), 78);
        // GetXmcdField joins the continuation lines back into the full title.
        EXPECT_EQ(GetXmcdField(body, "TTITLE0="), QString(200, 'x'));
    }
    // Only the last successful submission's revision is kept in the store.
    EXPECT_EQ(StoredRevision(kToc, db), 5u);
}

TEST(FreedbService, SubmissionsAreCheckedFirst) {
    TrackListModel list;
    FillTrackListFromToc(kToc, list);
    // Placeholder captions for an unknown disc count as empty data.
    ApplyUnknownDiscCaptions(list);
    FreedbSubmission s;
    EXPECT_EQ(PrepareSubmission(kToc, list, "", {}, 1, s), SubmitProblem::NoEmail);
    EXPECT_EQ(PrepareSubmission(kToc, list, "a@b.c", {}, 1, s), SubmitProblem::EmptyData);
    list.disc.artist = "A";
    for (TrackRow& row : list.rows)
        row.caption = "Song";
    // "Hard Rock" does not give a category, so an explicit category is needed.
    list.disc.genre = "Hard Rock";
    EXPECT_EQ(PrepareSubmission(kToc, list, "a@b.c", {}, 1, s), SubmitProblem::NoCategory);
    // The explicit category is accepted and stored in the submission.
    EXPECT_EQ(PrepareSubmission(kToc, list, "a@b.c", "rock", 1, s), SubmitProblem::None);
    EXPECT_EQ(s.category, "rock");
}

} // namespace
} // namespace vx
