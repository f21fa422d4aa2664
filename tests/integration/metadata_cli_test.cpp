// vexcord-cli lookup, submit and db against a CDDB service on loopback and a disc image.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include "cd_image/cue_image.h"
#include "cddb_test_server.h"
#include "support/permission_checks.h"
#include "support/temp_home.h"

namespace vx {
namespace {

using test::CddbFixture;
using test::CddbTestServer;
using test::HttpResponse;
using test::ReceivedRequest;
using test::ServerResponse;

// Outcome of one CLI run: exit code plus decoded stdout and stderr.
struct CliRun {
    // Stays -1 when the process crashed or was killed, so that case never matches a real exit code
    // such as 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the CLI from the test program folder and waits up to 60 seconds; env defaults to the test's
// own environment, and tests pass a changed copy for proxy passwords or data folders.
CliRun cli(const QStringList& args,
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(test::ProgramFolderPath() + "vexcord-cli", args);
    // EXPECT rather than ASSERT because the function returns a value; a timeout is recorded and
    // the partial result is still returned.
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    // Only a normal exit reports the process's code; a crash yields -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Builds an audio track of the given length in CD sectors, each holding 588 stereo frames of two
// int16 samples, so 320 sectors give 320 * 1176 = 376,320 samples.
image::ImageTrack audio(uint32_t sectors) {
    image::ImageTrack t;
    t.samples.assign(size_t(sectors) * 588 * 2, 0);
    for (size_t i = 0; i < t.samples.size(); ++i)
        t.samples[i] = int16_t((i * 31 + sectors) % 3000);
    return t;
}

// A three-track disc image and its ids as the toc command reports them.
struct Disc {
    QString image;
    // Kept as std::string because the test server's AddRecord and request bodies work with
    // std::string.
    std::string freedbId;
    // Key of the disc's section in the local database, as used by "db show" and "db delete".
    QString localId;
};

// Writes a cue image with a first track of the given length and two fixed tracks, then asks the
// CLI for its ids; tests use different first-track lengths to get different tables of contents.
Disc makeDisc(uint32_t firstTrackSectors) {
    Disc d;
    d.image = test::MakeTempFolder("disc") + "disc.cue";
    std::string error;
    image::ImageDisc disc{"", "", {audio(firstTrackSectors), audio(300), audio(310)}};
    EXPECT_TRUE(image::WriteCueImage(d.image.toStdString(), disc, &error)) << error;
    // --no-freedb keeps this toc call off the network, so it needs no server.
    const CliRun toc = cli({"toc", "-d", d.image, "--json", "--no-freedb"});
    EXPECT_EQ(toc.exitCode, 0) << toc.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(toc.out.toUtf8()).object();
    // Missing keys yield empty ids; the EXPECTs above already report why.
    d.freedbId = o["freedbDiscId"].toString().toStdString();
    d.localId = o["localDiscId"].toString();
    return d;
}

// Walks one disc through lookup, storage, category errors, a dry run, two real submits and --pick,
// each step depending on the database state the one before left.
TEST(MetadataCli, LookupAppliesAMatchAndSubmitSendsTheNextRevision) {
    const Disc disc = makeDisc(320);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    server.AddRecord("jazz", disc.freedbId, "Someone Else / Another Record",
                     CddbFixture("other.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());

    // Both records share the disc id, so the lookup lists two matches and applies the first,
    // marked with "*".
    const CliRun lookup = cli({"lookup", "-d", disc.image, "--server", at});
    ASSERT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
    EXPECT_TRUE(lookup.out.contains("* 1. The Testers / Loopback Sessions [rock]\n"
                                    "  2. Someone Else / Another Record [jazz]\n"))
        << lookup.out.toStdString();
    EXPECT_TRUE(lookup.out.contains("Artist: The Testers\nAlbum: Loopback Sessions\nYear: 2004\n"
                                    "Genre: Indie Rock\n"));
    EXPECT_TRUE(
        lookup.out.contains(QString::fromUtf8("02. The Testers / Über die Brücke – 東京\n")));

    // The local database now holds it, with the revision the record carried.
    const CliRun show = cli({"db", "show", disc.localId, "--json"});
    ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
    const QJsonObject entry = QJsonDocument::fromJson(show.out.toUtf8()).object();
    EXPECT_EQ(entry["artist"].toString(), "The Testers");
    // 3 is the revision the album fixture carries; every accepted submit stores one more.
    EXPECT_EQ(entry["revision"].toInt(), 3);
    EXPECT_EQ(entry["titles"].toArray()[0].toObject()["title"].toString(), "Opening");

    // The genre "Indie Rock" is no category: the user names one.
    const CliRun noCategory =
        cli({"submit", "-d", disc.image, "--server", at, "--email", "jane@example.org"});
    // Exit code 2 marks a usage error, distinct from 1 for a failed operation.
    EXPECT_EQ(noCategory.exitCode, 2);
    EXPECT_TRUE(noCategory.err.contains("is not a freedb category"))
        << noCategory.err.toStdString();

    // --dry-run prints the submission instead of sending it, so the stored revision stays at 3.
    const CliRun dry = cli({"submit", "-d", disc.image, "--server", at, "--email",
                            "jane@example.org", "--category", "rock", "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    // Headers end in CRLF while the xmcd body uses bare LF, with a blank CRLF line between them.
    EXPECT_TRUE(
        dry.out.startsWith("Category: rock\r\nDiscid: " + QString::fromStdString(disc.freedbId) +
                           "\r\nUser-Email: jane@example.org\r\n"))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("\r\n\r\n# xmcd\n"));
    // Revision 4 is the stored 3 plus one.
    EXPECT_TRUE(dry.out.contains("# Revision: 4\n"));
    // Snapshot the request count so the final check counts only the two real submits.
    const size_t requestsBefore = server.Requests().size();

    // The first submit sends 4 and stores it, so the second sends 5; a dry run that stored its
    // revision would shift both by one.
    for (int revision : {4, 5}) {
        const CliRun submit = cli({"submit", "-d", disc.image, "--server", at, "--email",
                                   "jane@example.org", "--category", "rock"});
        ASSERT_EQ(submit.exitCode, 0) << submit.err.toStdString();
        EXPECT_TRUE(submit.out.contains("freedb submission completed."));
        const ReceivedRequest post = server.Requests().back();
        EXPECT_EQ(post.Method(), "POST");
        EXPECT_EQ(post.Header("Category"), "rock");
        EXPECT_EQ(post.Header("Charset"), "UTF-8");
        // The declared length must match the body the server actually received.
        EXPECT_EQ(post.Header("Content-Length"), std::to_string(post.body.size()));
        EXPECT_NE(post.body.find("# Revision: " + std::to_string(revision) + "\n"),
                  std::string::npos);
        EXPECT_NE(post.body.find("DTITLE=The Testers / Loopback Sessions\n"), std::string::npos);
        // 78 characters, then the same key again.
        EXPECT_NE(post.body.find("TTITLE2=A title that is long enough to be sent over two lines "
                                 "by the server, w\nTTITLE2=hich is what the service does\n"),
                  std::string::npos)
            << post.body;
    }
    EXPECT_EQ(server.Requests().size(), requestsBefore + 2); // the dry run sent nothing

    // --pick chooses another match; --json reports it.
    const CliRun picked =
        cli({"lookup", "-d", disc.image, "--server", at, "--pick", "2", "--json"});
    ASSERT_EQ(picked.exitCode, 0) << picked.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(picked.out.toUtf8()).object();
    // --pick is 1-based: 2 applies the second, jazz match.
    EXPECT_EQ(o["applied"].toInt(), 2);
    EXPECT_EQ(o["matches"].toArray().size(), 2);
    EXPECT_EQ(o["artist"].toString(), "Someone Else");
    EXPECT_EQ(o["tracks"].toArray()[2].toObject()["title"].toString(), "Three");
    // Only two matches exist, so pick 3 is a usage error.
    EXPECT_EQ(cli({"lookup", "-d", disc.image, "--server", at, "--pick", "3"}).exitCode, 2);
}

// Covers a lookup with no match, a stalled server and rejected options, each needing its own exit
// code and message.
TEST(MetadataCli, LookupFailuresSayWhy) {
    const Disc disc = makeDisc(333);
    CddbTestServer server; // knows nothing
    const QString at = QString::fromStdString(server.HostPort());
    const CliRun none = cli({"lookup", "-d", disc.image, "--server", at});
    // Exit 1 with the server's own 202 reply quoted in the message.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("no freedb data available (202 No match for disc ID"))
        << none.err.toStdString();
    // A failed lookup stores nothing: no list line starts with the disc's id and a tab.
    EXPECT_TRUE(cli({"db", "list"}).out.indexOf(disc.localId + "\t") < 0);

    // Every request now gets a 200 header whose connection stays open and never finishes the body.
    server.SetOverride([](const ReceivedRequest&) -> std::optional<ServerResponse> {
        ServerResponse r = HttpResponse(200, "OK", "");
        r.ending = ServerResponse::Ending::HoldOpen;
        return r;
    });
    // With a 1-second timeout the request is given up, and the message ends in "(cancelled)".
    const CliRun stuck = cli({"lookup", "-d", disc.image, "--server", at, "--timeout", "1"});
    EXPECT_EQ(stuck.exitCode, 1);
    EXPECT_TRUE(stuck.err.contains("(cancelled)")) << stuck.err.toStdString();

    // Each bad option is a usage error (2): an empty server, a server containing a slash, a zero
    // timeout, pick 0, and a proxy with the password inline.
    for (const QStringList& bad : {QStringList{"--server", ""}, QStringList{"--server", "h/x"},
                                   QStringList{"--timeout", "0"}, QStringList{"--pick", "0"},
                                   QStringList{"--proxy", "u:pw@h:1"}}) {
        const CliRun r = cli(QStringList{"lookup", "-d", disc.image} + bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(' ').toStdString();
    }
}

// The test server plays the proxy; the password with a space comes only from the environment,
// never the command line.
TEST(MetadataCli, LookupGoesThroughAProxyWithThePasswordFromTheEnvironment) {
    const Disc disc = makeDisc(345);
    CddbTestServer proxy;
    // The proxy accepts only these credentials.
    proxy.RequireProxyCredentials("user:pa ss");
    proxy.AddRecord("rock", disc.freedbId, "A / B", CddbFixture("other.xmcd"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXCORD_PROXY_PASSWORD", "pa ss");
    const QStringList args{"lookup",
                           "-d",
                           disc.image,
                           "--server",
                           "cddb.example:8080",
                           "--proxy",
                           "user@" + QString::fromStdString(proxy.HostPort())};
    const CliRun r = cli(args, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // rfind with position 0 is a prefix test: the request line must start with the absolute URL.
    EXPECT_EQ(proxy.Requests().front().requestLine.rfind("GET http://cddb.example:8080/~cddb/", 0),
              0u);
    env.insert("VEXCORD_PROXY_PASSWORD", "wrong");
    // A wrong password from the environment makes the lookup fail (1).
    EXPECT_EQ(cli(args, env).exitCode, 1);
}

// Seeds the database file by hand, then checks listing, showing and deleting through the CLI.
TEST(MetadataCli, DbListsShowsAndDeletes) {
    const QString folder = test::TempHome() + ".local/share/Quillbent/Vexcord 6/";
    QDir().mkpath(folder);
    QFile f(folder + "CDPLAYER.INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Sections in INI form with CRLF line ends, each closed by two empty lines; "b2" is written in
    // lower case.
    f.write("[A1]\r\nartist=First\r\ntitle=One\r\nnumtracks=2\r\n0=a\r\n1=b\r\n\r\n\r\n"
            "[b2]\r\nartist=Second\r\ntitle=Two\r\nyear=1970\r\nnumtracks=1\r\n0=c\r\n"
            "discext0=note\r\n\r\n\r\n");
    f.close();
    const CliRun list = cli({"db", "list"});
    ASSERT_EQ(list.exitCode, 0);
    // Ids come out upper case and "tracks" is not made singular for one track.
    EXPECT_TRUE(list.out.contains("A1\tFirst\tOne\t2 tracks\nB2\tSecond\tTwo\t1 tracks\n"))
        << list.out.toStdString();
    // Lookup by a lower-case id still finds B2.
    const CliRun show = cli({"db", "show", "b2"});
    EXPECT_EQ(show.out,
              "Disc: B2\nArtist: Second\nAlbum: Two\nYear: 1970\nGenre: \n01. c\nNotes: note\n");
    EXPECT_EQ(cli({"db", "delete", "A1"}).exitCode, 0);
    const QJsonArray left =
        QJsonDocument::fromJson(cli({"db", "list", "--json"}).out.toUtf8()).array();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].toObject()["id"].toString(), "B2");
    // Deleting an id that is gone fails with 1.
    EXPECT_EQ(cli({"db", "delete", "A1"}).exitCode, 1);
    // An unknown id given to show is a usage error (2), as is the unknown "frob" subcommand.
    EXPECT_EQ(cli({"db", "show", "xyz"}).exitCode, 2);
    EXPECT_EQ(cli({"db", "frob"}).exitCode, 2);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Checks where toc takes the disc's names from: nothing with --no-freedb, the server first, then
// the local database.
TEST(MetadataCli, TocNamesTheDiscFromTheDatabaseOrFreedb) {
    const Disc disc = makeDisc(360);
    CddbTestServer server;
    server.AddRecord("jazz", disc.freedbId, "Someone Else / Another Record",
                     CddbFixture("other.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());

    const CliRun off = cli({"toc", "-d", disc.image, "--server", at, "--no-freedb"});
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    EXPECT_TRUE(off.out.contains("Disc data from: none\n"));
    EXPECT_TRUE(off.out.contains("01. Unknown Artist / Track 1\n")) << off.out.toStdString();
    // --no-freedb sends no request even though a server is named.
    EXPECT_TRUE(server.Requests().empty());

    const CliRun first = cli({"toc", "-d", disc.image, "--server", at, "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    const QJsonObject d = QJsonDocument::fromJson(first.out.toUtf8()).object()["disc"].toObject();
    EXPECT_EQ(d["source"].toString(), "freedb");
    EXPECT_EQ(d["artist"].toString(), "Someone Else");
    EXPECT_EQ(d["tracks"].toArray()[1].toObject()["title"].toString(), "Two");
    // The freedb lookup took two requests and stored its result locally.
    EXPECT_EQ(server.Requests().size(), 2u);

    // Now the local database knows it: no request goes out.
    const CliRun again = cli({"toc", "-d", disc.image, "--server", at});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.contains("Disc data from: local database\nArtist: Someone Else\n"))
        << again.out.toStdString();
    // The count is unchanged, so the second toc read only the local database.
    EXPECT_EQ(server.Requests().size(), 2u);
    // The two flags contradict each other, which is a usage error.
    EXPECT_EQ(cli({"toc", "-d", disc.image, "--freedb", "--no-freedb"}).exitCode, 2);
}

// A rip names its files from freedb, and the next rip of the same disc from the local
// database, without asking the server again.
TEST(MetadataCli, RipNamesTracksFromFreedbThenFromTheLocalDatabase) {
    const Disc disc = makeDisc(320);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());
    // In the name template the backslash starts a folder, so "<artist>\<number> <title>" gives
    // "The Testers/01 Opening.wav".
    const QStringList common{"rip",
                             "-d",
                             disc.image,
                             "-e",
                             "wav",
                             "-t",
                             "<artist>\\<number> <title>",
                             "--no-cdtext",
                             "--no-id3v1",
                             "--no-id3v2",
                             "--tracks",
                             "1",
                             "--server",
                             at,
                             "--no-accuraterip"};
    const QString first = test::MakeTempFolder("rip1");
    // --freedb fetches names from the server and stores them in the local database.
    const CliRun viaFreedb = cli(common + QStringList{"-o", first, "--freedb"});
    ASSERT_EQ(viaFreedb.exitCode, 0) << viaFreedb.err.toStdString();
    EXPECT_TRUE(QFile::exists(first + "The Testers/01 Opening.wav"));

    const QString second = test::MakeTempFolder("rip2");
    // No --server and --no-freedb: only the entry the first rip stored can supply the names.
    const CliRun viaDatabase =
        cli({"rip", "-d", disc.image, "-e", "wav", "-t", "<artist>\\<number> <title>", "--tracks",
             "1", "--no-freedb", "--no-cdtext", "--no-accuraterip", "-o", second});
    ASSERT_EQ(viaDatabase.exitCode, 0) << viaDatabase.err.toStdString();
    EXPECT_TRUE(QFile::exists(second + "The Testers/01 Opening.wav"));
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Same folder the DB test above writes under the temporary home; the CLI keeps CDPLAYER.INI there.
QString databaseFolder() {
    return test::TempHome() + ".local/share/Quillbent/Vexcord 6/";
}

// An empty array when the file is missing or unreadable.
QByteArray readDatabase() {
    QFile f(databaseFolder() + "CDPLAYER.INI");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole database file, creating the folder first; the ASSERT aborts only this helper,
// not the calling test.
void writeDatabase(const QByteArray& bytes) {
    QDir().mkpath(databaseFolder());
    QFile f(databaseFolder() + "CDPLAYER.INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Run with the permission checks root would skip.
CliRun cliChecked(QStringList args) {
    // PermissionCheckedProgram may change both program and args, so the copies it receives are the
    // ones started.
    QString program = test::ProgramFolderPath() + "vexcord-cli";
    test::PermissionCheckedProgram(program, args);
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// -1 when show fails or the entry has no revision, which no stored revision can equal.
int storedRevision(const QString& localId) {
    const CliRun show = cli({"db", "show", localId, "--json"});
    return QJsonDocument::fromJson(show.out.toUtf8()).object()["revision"].toInt(-1);
}

// Every refused POST must leave the stored revision at 3; only the accepted one moves it to 4.
TEST(MetadataCli, SubmitCountsOnlyA2xxReplyAsAccepted) {
    const Disc disc = makeDisc(371);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());
    ASSERT_EQ(cli({"lookup", "-d", disc.image, "--server", at}).exitCode, 0);
    ASSERT_EQ(storedRevision(disc.localId), 3);
    const QStringList submit{"submit",           "-d",         disc.image,
                             "--server",         at,           "--email",
                             "jane@example.org", "--category", "rock"};

    // Each case names itself for SCOPED_TRACE, gives the server's reply, and the text stderr must
    // show.
    struct Refusal {
        const char* what;
        ServerResponse response;
        const char* shown;
    };
    const Refusal refusals[] = {
        {"a CDDB error", HttpResponse(200, "OK", "501 Entry rejected: bad DTITLE.\r\n"),
         "501 Entry rejected: bad DTITLE."},
        {"an HTTP error", HttpResponse(500, "Internal Server Error", "oops\r\n"), "HTTP 500"},
        {"no reply code", HttpResponse(200, "OK", "<html>maintenance</html>\r\n"),
         "<html>maintenance</html>"},
        {"an escape in the reply", HttpResponse(200, "OK", "409 \x1b[2Jgone\r\n"),
         "409 \\x1b[2Jgone"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // The override captures r by reference and is replaced on the next pass; it answers only
        // POSTs, and nullopt lets other requests get the server's normal replies.
        server.SetOverride([&](const ReceivedRequest& request) -> std::optional<ServerResponse> {
            if (request.Method() == "POST")
                return r.response;
            return std::nullopt;
        });
        const CliRun refused = cli(submit);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.err.contains(r.shown)) << refused.err.toStdString();
        EXPECT_FALSE(refused.err.contains('\x1b'));
        EXPECT_FALSE(refused.out.contains("submission completed")) << refused.out.toStdString();
        // A refused submission does not store its new revision.
        EXPECT_EQ(storedRevision(disc.localId), 3);
    }
    // An empty override restores normal handling, which accepts the submission.
    server.SetOverride({});
    const CliRun accepted = cli(submit);
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString();
    EXPECT_TRUE(accepted.out.contains("Server: 200 OK, submission has been sent."));
    EXPECT_EQ(storedRevision(disc.localId), 4);
}

// After one successful lookup the folder is made read-only, so each write command must fail and
// name the cause and the folder.
TEST(MetadataCli, AnUnwritableDatabaseFailsWithItsCause) {
    const Disc disc = makeDisc(377);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());
    ASSERT_EQ(cli({"lookup", "-d", disc.image, "--server", at}).exitCode, 0);
    const QByteArray before = readDatabase();
    const QString folder = databaseFolder();
    // Read and execute only: files in the folder can be read but none created or replaced.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const std::vector<QStringList> commands{
        {"lookup", "-d", disc.image, "--server", at},
        {"submit", "-d", disc.image, "--server", at, "--email", "jane@example.org", "--category",
         "rock"},
        {"db", "delete", disc.localId},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // cliChecked so the run fails even where root would pass the permission check.
        const CliRun r = cliChecked(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Permission denied")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(folder)) << r.err.toStdString();
        // The error must not blame a lock held by another program.
        EXPECT_FALSE(r.err.contains("another program")) << r.err.toStdString();
    }
    // Write access is restored before the compare so the file can be read and the temp home
    // cleaned up.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No failed command changed the file.
    EXPECT_EQ(readDatabase(), before);
}

// A lock file that no process holds must not stall writes to the database.
TEST(MetadataCli, ALeftOverDatabaseLockDoesNotBlockWrites) {
    const Disc disc = makeDisc(383);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    QDir().mkpath(databaseFolder());
    QFile lock(databaseFolder() + "CDPLAYER.INI.lock");
    // The lock file exists but is empty and not held by any process.
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate)); // empty, nobody holds it
    lock.close();
    QElapsedTimer timer;
    timer.start();
    const CliRun lookup =
        cli({"lookup", "-d", disc.image, "--server", QString::fromStdString(server.HostPort())});
    EXPECT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
    const CliRun remove = cli({"db", "delete", disc.localId});
    EXPECT_EQ(remove.exitCode, 0) << remove.err.toStdString();
    // Both commands finish within 8 seconds; waiting out the stale lock would exceed it.
    EXPECT_LT(timer.elapsed(), 8000);
}

// An entry readers refuse is refused by all of them, and can still be seen and removed.
TEST(MetadataCli, ADamagedEntryIsListedNotUsedAndCanBeDeleted) {
    const Disc disc = makeDisc(389);
    writeDatabase("[" + disc.localId.toLatin1() +
                  "]\r\nartist=Broken\r\ntitle=Entry\r\n"
                  "numtracks=250\r\n0=a\r\n1=b\r\n2=c\r\n\r\n\r\n");
    const CliRun list = cli({"db", "list"});
    EXPECT_EQ(list.exitCode, 0);
    // list names the damage instead of artist and title and still exits 0.
    EXPECT_TRUE(list.out.contains(disc.localId + "\tdamaged entry: numtracks"))
        << list.out.toStdString();
    const QJsonArray json =
        QJsonDocument::fromJson(cli({"db", "list", "--json"}).out.toUtf8()).array();
    ASSERT_EQ(json.size(), 1);
    EXPECT_TRUE(json[0].toObject()["damaged"].toString().contains("numtracks"));
    const CliRun show = cli({"db", "show", disc.localId});
    // show refuses the entry with 1, and toc falls back to no data rather than using it.
    EXPECT_EQ(show.exitCode, 1);
    EXPECT_TRUE(show.err.contains("is damaged")) << show.err.toStdString();
    const CliRun toc = cli({"toc", "-d", disc.image, "--no-freedb"});
    EXPECT_TRUE(toc.out.contains("Disc data from: none\n")) << toc.out.toStdString();
    EXPECT_FALSE(toc.out.contains("Broken"));

    // A damaged entry can still be deleted; the second delete finds nothing and returns 1.
    EXPECT_EQ(cli({"db", "delete", disc.localId}).exitCode, 0);
    EXPECT_FALSE(readDatabase().contains("Broken"));
    EXPECT_EQ(cli({"db", "delete", disc.localId}).exitCode, 1);
}

// Whatever bytes precede the first header, a lookup must replace the old section, not append a
// second copy.
TEST(MetadataCli, BytesBeforeTheFirstSectionNeverLeadToASecondSection) {
    const Disc disc = makeDisc(397);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    const QString at = QString::fromStdString(server.HostPort());
    const QByteArray header = "[" + disc.localId.toLatin1() + "]";
    for (const QByteArray& lead : {QByteArray("\xEF\xBB\xBF"), QByteArray("  \t")}) {
        // The lead is printed in hex, since it is not readable text.
        SCOPED_TRACE(lead.toHex().toStdString());
        writeDatabase(lead + header +
                      "\r\nartist=Old\r\ntitle=Entry\r\nnumtracks=3\r\n0=a\r\n"
                      "1=b\r\n2=c\r\n\r\n\r\n");
        EXPECT_TRUE(cli({"db", "list"}).out.contains(disc.localId + "\tOld\tEntry\t3 tracks"));
        const CliRun lookup = cli({"lookup", "-d", disc.image, "--server", at});
        ASSERT_EQ(lookup.exitCode, 0) << lookup.err.toStdString();
        const QByteArray after = readDatabase();
        // Exactly one header remains, now carrying the looked-up artist in place of "Old".
        EXPECT_EQ(after.count(header), 1) << after.toStdString();
        EXPECT_TRUE(after.contains("artist=The Testers"));
        EXPECT_FALSE(after.contains("artist=Old"));
    }
}

// Writes control bytes into artist, title, category and a track title, then checks that every
// plain-text output shows them as \xNN text.
TEST(MetadataCli, ControlCharactersFromTheDatabaseReachTheTerminalEscaped) {
    const Disc disc = makeDisc(401);
    writeDatabase("[" + disc.localId.toLatin1() +
                  "]\r\nartist=Evil\x1b]0;owned\x07\r\ntitle=Tab\there\r\ncategory=\x1b[31mred\r\n"
                  "numtracks=3\r\n0=one\x1b[2J\r\n1=b\r\n2=c\r\n\r\n\r\n");
    const CliRun list = cli({"db", "list"});
    const CliRun show = cli({"db", "show", disc.localId});
    const CliRun toc = cli({"toc", "-d", disc.image, "--no-freedb"});
    // list, show and toc each must print the artist escaped with no raw control byte.
    for (const CliRun* r : {&list, &show, &toc}) {
        EXPECT_EQ(r->exitCode, 0) << r->err.toStdString();
        EXPECT_FALSE(r->out.contains('\x1b')) << r->out.toStdString();
        EXPECT_FALSE(r->out.contains('\x07'));
        EXPECT_TRUE(r->out.contains("Evil\\x1b]0;owned\\x07")) << r->out.toStdString();
    }
    // A tab also becomes \x09, so it cannot be mistaken for list's tab separators.
    EXPECT_TRUE(list.out.contains("\tTab\\x09here\t")) << list.out.toStdString();
    EXPECT_TRUE(show.out.contains("Genre: \\x1b[31mred\n"));
    EXPECT_TRUE(toc.out.contains("one\\x1b[2J")) << toc.out.toStdString();

    // JSON escapes them its own way, and keeps the text exact.
    const QByteArray json = cli({"db", "show", disc.localId, "--json"}).out.toUtf8();
    EXPECT_FALSE(json.contains('\x1b'));
    EXPECT_TRUE(json.contains("\\u001b]0;owned\\u0007")) << json.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json).object()["artist"].toString(),
              QString("Evil\x1b]0;owned\x07"));
}

// A plain file stands where the data folder should be made, so creating the folder must fail with
// a message naming the path and reason.
TEST(MetadataCli, ADatabaseFolderThatCannotBeMadeSaysWhereAndWhy) {
    const Disc disc = makeDisc(409);
    CddbTestServer server;
    server.AddRecord("rock", disc.freedbId, "The Testers / Loopback Sessions",
                     CddbFixture("album.xmcd"));
    const QString blocker = test::MakeTempFolder("blocked") + "data";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the data folder should be
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The trailing slash matches how the expected message joins the folder path.
    env.insert("XDG_DATA_HOME", blocker + "/");
    const CliRun r = cli(
        {"lookup", "-d", disc.image, "--server", QString::fromStdString(server.HostPort())}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot create the folder " + blocker +
                               "/Quillbent/Vexcord 6 for "
                               "CDPLAYER.INI (" +
                               blocker + " is not a folder)\n"))
        << r.err.toStdString();
}

// The server has no records, but the lookup's first request still carries the hello argument to
// check.
TEST(MetadataCli, TheCddbHelloCarriesTheVersionTheProgramReports) {
    const Disc disc = makeDisc(419);
    CddbTestServer server;
    // The lookup's own result is not checked; only the recorded request matters.
    const CliRun lookup = cli({"lookup", "-d", disc.image, "--server",
                               QString::fromStdString(server.HostPort()), "--timeout", "5"});
    ASSERT_FALSE(server.Requests().empty()) << lookup.err.toStdString();
    // The version is the second space-separated word of the --version output.
    const QString version = cli({"--version"}).out.trimmed().section(' ', 1);
    ASSERT_FALSE(version.isEmpty());
    const std::string hello = CddbTestServer::Argument(server.Requests().front(), "hello");
    // The hello must end with "+", the program name, "+" and that same version.
    EXPECT_TRUE(QString::fromStdString(hello).endsWith("+Vexcord+" + version))
        << hello << " / " << version.toStdString();
}

} // namespace
} // namespace vx
