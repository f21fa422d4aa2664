// vexcord-cli rip when things go wrong: a full disk in every copy mode and encoder, a
// file-size limit, files of the user beside the output, leftovers of a killed rip, and
// silence options that must not undo each other.

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <csignal>

#include "rip_fixture.h"
#include "support/file_bytes.h"
#include "support/permission_checks.h"

namespace {

using namespace vx;
using namespace vx::test;

const char* const kModes[] = {"on-the-fly", "track-at-once", "single"};

// Three tracks of growing length, so that a file-size limit can fall after the second.
image::ImageDisc growingDisc() {
    image::ImageDisc disc;
    image::ImageTrack a, b, c;
    a.samples = Music(60, 1, 30000);
    b.samples = Music(90, 2, 30000);
    c.samples = Music(150, 3, 30000);
    disc.tracks = {a, b, c};
    return disc;
}

QStringList ripArgs(const QString& cue, const QString& out, const QString& encoder,
                    const QString& mode) {
    return RipArgs(cue, out, encoder) + QStringList{"--no-id3v1", "--no-id3v2", "--json",
                                                    "--mode",     mode,         "--no-accuraterip",
                                                    "--no-log"};
}

// Runs the rip under a file-size limit in bytes (rounded down to 512-byte blocks), with
// SIGXFSZ left as the shell found it: the program must not die of it.
CliRun ripUnderLimit(const QStringList& args, qint64 limitBytes) {
    QStringList quoted;
    for (const QString& a : args)
        quoted << "'" + QString(a).replace("'", "'\\''") + "'";
    const QString command = QString("ulimit -f %1; exec '%2' %3")
                                .arg(limitBytes / 512)
                                .arg(CliPath(), quoted.join(' '));
    return RunProgram("sh", {"-c", command});
}

qint64 largestFile(const QString& folder) {
    qint64 largest = 0;
    for (const QString& f : FilesBelow(folder))
        largest = std::max(largest, QFileInfo(folder + f).size());
    return largest;
}

bool anyHidden(const QStringList& files) {
    return std::any_of(files.begin(), files.end(),
                       [](const QString& f) { return QFileInfo(f).fileName().startsWith('.'); });
}

// A full disk reads the same in every copy mode and encoder, and a track counts as
// extracted only when its file is there: with the limit after the second track the
// per-track modes keep two files, the single file mode keeps none and counts none.
TEST(RipFaults, FullDiskGivesOneMessageAndCountsOnlyFilesInPlace) {
    const image::ImageDisc disc = growingDisc();
    const QString cue = WriteDisc(disc);
    for (const char* encoder : {"wav", "flac", "mp3"}) {
        for (const char* mode : kModes) {
            SCOPED_TRACE(std::string(encoder) + " " + mode);
            // Where the limit goes: between the second track's largest file and the third's
            // (the whole file in single mode), both measured on a rip without a limit.
            const QString free = MakeTempFolder("free");
            const QString scratch = MakeTempFolder("sizes");
            const bool single = QString(mode) == "single";
            qint64 fits = 0, fails = 0;
            if (single) {
                ASSERT_EQ(Cli(ripArgs(cue, free, encoder, mode)).exitCode, 0);
                fails = largestFile(free);
                ASSERT_EQ(Cli(ripArgs(cue, scratch, encoder, mode) << "--tracks"
                                                                   << "1,2")
                              .exitCode,
                          0);
                fits = largestFile(scratch);
            } else {
                // Track-at-once also writes the track's WAV before encoding it.
                const QString sizing = QString(mode) == "track-at-once" ? "wav" : encoder;
                ASSERT_EQ(Cli(ripArgs(cue, free, sizing, "on-the-fly")).exitCode, 0);
                fits = std::max(QFileInfo(free + "01" + "." + sizing).size(),
                                QFileInfo(free + "02" + "." + sizing).size());
                fails = QFileInfo(free + "03" + "." + sizing).size();
            }
            ASSERT_LT(fits + 1024, fails);
            const QString out = MakeTempFolder("full");
            const CliRun r = ripUnderLimit(ripArgs(cue, out, encoder, mode), (fits + fails) / 2);
            EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
            const QStringList texts = r.texts();
            EXPECT_EQ(texts.count("Failed (Write error, disk full?)"), 1)
                << r.out.toStdString() << r.err.toStdString();
            const QStringList files = FilesBelow(out);
            EXPECT_FALSE(anyHidden(files)) << files.join(' ').toStdString();
            const QString ext = QString(".") + encoder;
            if (single) {
                EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
                EXPECT_TRUE(
                    texts.contains("Done, 0 track(s) were successfully extracted, 3 failed"))
                    << r.out.toStdString();
            } else {
                EXPECT_EQ(files, (QStringList{"01" + ext, "02" + ext}));
                EXPECT_TRUE(
                    texts.contains("Done, 2 track(s) were successfully extracted, 1 failed"))
                    << r.out.toStdString();
            }
        }
    }
}

// A user's file that happens to have the name the output has without its extension is no
// temporary file of ours: it stays, byte for byte.
TEST(RipFaults, UserFileBesideTheOutputIsNeverTouched) {
    const image::ImageDisc disc = ThreeTrackDisc();
    const QString cue = WriteDisc(disc);
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const QString out = MakeTempFolder("user");
        for (const char* name : {"01", "01.wav.part", ".01.wav.part"})
            test::WriteFileBytes(out + name, QByteArray("the user's own notes\n"));
        const CliRun r = Cli(ripArgs(cue, out, "flac", mode) << "--tracks"
                                                             << "1");
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        for (const char* name : {"01", "01.wav.part", ".01.wav.part"})
            EXPECT_EQ(test::ReadFileBytes(out + name), QByteArray("the user's own notes\n"))
                << name;
        EXPECT_TRUE(QFileInfo::exists(out + "01.flac"));
    }
}

// A rip killed outright leaves its temporary file; the next rip of the same output removes
// it, and only files no live writer holds.
TEST(RipFaults, LeftoversOfAKilledRipGoWithTheNextRip) {
    const image::ImageDisc disc = ThreeTrackDisc();
    const QString cue = WriteDisc(disc);
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const QString out = MakeTempFolder("killed");
        QProcess p;
        QStringList args = ripArgs("sim:" + cue + "?slow=40", out, "wav", mode);
        p.start(CliPath(), args);
        ASSERT_TRUE(p.waitForStarted());
        QByteArray seen;
        while (!seen.contains("\"event\":\"progress\"") && p.waitForReadyRead(10000))
            seen += p.readAllStandardOutput();
        ::kill(pid_t(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));
        const QStringList left = FilesBelow(out);
        ASSERT_TRUE(anyHidden(left))
            << "nothing was left to clean: " << left.join(' ').toStdString();

        const CliRun r = Cli(ripArgs(cue, out, "wav", mode));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList files = FilesBelow(out);
        EXPECT_FALSE(anyHidden(files)) << files.join(' ').toStdString();
        EXPECT_TRUE(WavData(out + "01.wav").startsWith(TrackAudio(disc, 0)));
    }
}

// Inserted silence is what the user asked for: stripping silence removes the track's own
// silence but never the inserted zeros, in every copy mode.
TEST(RipFaults, InsertedSilenceSurvivesStrippingSilence) {
    const image::ImageDisc disc = ThreeTrackDisc(); // track 2 starts and ends in silence
    const QString cue = WriteDisc(disc);
    const QByteArray track = TrackAudio(disc, 1);
    auto silent = [&](qsizetype frame) {
        const int l = SampleAt(track, size_t(frame) * 2),
                  r = SampleAt(track, size_t(frame) * 2 + 1);
        return std::abs(l) <= 64 && std::abs(r) <= 64;
    };
    qsizetype first = 0, end = track.size() / 4;
    while (first < end && silent(first))
        ++first;
    while (end > first && silent(end - 1))
        --end;
    ASSERT_GE(first, 20 * 588); // the fixture's silence is there to strip
    const QByteArray expected =
        QByteArray(88200, 0) + track.mid(first * 4, (end - first) * 4) + QByteArray(35280, 0);
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const QString out = MakeTempFolder("silence");
        const CliRun r = Cli(ripArgs(cue, out, "wav", mode) << "--tracks"
                                                            << "2"
                                                            << "--strip-silence"
                                                            << "--lead-silence"
                                                            << "0.5"
                                                            << "--trail-silence"
                                                            << "0.2");
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QByteArray pcm = WavData(out + "02.wav");
        EXPECT_EQ(pcm.size(), expected.size());
        EXPECT_TRUE(pcm == expected);
    }
}

// A playlist that cannot be written does not cost the tracks, but each track says so.
TEST(RipFaults, APlaylistThatCannotBeWrittenIsReported) {
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("m3u");
    const QString folder = out + "Test Band - Test Album/";
    ASSERT_TRUE(QDir().mkpath(folder + "Test Band - Test Album.m3u")); // a folder by that name
    const CliRun r = Cli({"rip", "-d", cue, "-o", out, "-e", "flac", "--cdtext", "--no-freedb",
                          "--m3u", "--json", "--no-accuraterip"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList texts = r.texts();
    EXPECT_EQ(std::count_if(
                  texts.begin(), texts.end(),
                  [](const QString& t) { return t.startsWith("the playlist was not updated ("); }),
              3)
        << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "01. Loud.flac"));
}

// The counts the read modes know reach the track's status and the done line, which adds
// them up. A drive that lands a few samples off makes the overlapping mode put its stream
// right again.
TEST(RipFaults, SkipAndSyncCountsReachTheStatusAndAddUp) {
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("counts");
    QStringList args = ripArgs("sim:" + cue + "?jitter=7&seed=1", out, "wav", "on-the-fly");
    const CliRun r = Cli(args << "--read-mode"
                              << "2");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QRegularExpression trackCount("^(\\d+) synchronization failures$");
    const QRegularExpression doneCount("^Done, track\\(s\\) were successfully extracted "
                                       "\\((\\d+) sync\\. failures\\)$");
    int sum = 0, total = -1;
    for (const QString& t : r.texts()) {
        if (const auto m = trackCount.match(t); m.hasMatch())
            sum += m.captured(1).toInt();
        if (const auto m = doneCount.match(t); m.hasMatch())
            total = m.captured(1).toInt();
    }
    EXPECT_GT(sum, 0) << r.out.toStdString();
    EXPECT_EQ(total, sum) << r.out.toStdString();
}

// A read-only output folder: the status names the folder and the cause.
TEST(RipFaults, AReadOnlyOutputFolderIsNamedWithTheCause) {
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("readonly");
    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther));
    for (const char* mode : kModes) {
        QString program = CliPath();
        QStringList args = ripArgs(cue, out, "flac", mode);
        PermissionCheckedProgram(program, args);
        const CliRun r = RunProgram(program, args);
        EXPECT_EQ(r.exitCode, 1) << mode << r.err.toStdString();
        const QString why = ": cannot create files in " + out.chopped(1) + " (Permission denied)";
        const QString status = QString(mode) == "track-at-once"
                                   ? "Failed (File creation error)"
                                   : "Failed (ACD - File creation error)";
        EXPECT_TRUE(r.texts().contains(status + why)) << mode << r.out.toStdString();
        EXPECT_TRUE(FilesBelow(out).isEmpty());
    }
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

namespace {

using namespace vx;
using namespace vx::test;

// The track's PCM as ffmpeg decodes the file: the independent view of what was written.
QByteArray decoded(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-ar", "44100", "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Three sectors in the middle of track 2 that never read: in each secure mode and copy
// mode, kept with the best copy when asked (the rest of the track exact, the damage named
// by position in the status, the log and the exit status), else the track fails with the
// positions and leaves no file. Sectors that read differently every time say so.
// --quiet shows only the closing line, but never hides why a track failed.
TEST(RipFaults, QuietStillSaysWhyATrackFailed) {
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("quiet");
    const CliRun r = Cli(RipArgs("sim:" + cue + "?error=200", out, "wav") << "--tracks"
                                                                          << "2"
                                                                          << "--quiet"
                                                                          << "--no-accuraterip"
                                                                          << "--no-log");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.trimmed(), "Done, 0 track(s) were successfully extracted, 1 failed");
    EXPECT_TRUE(r.err.contains("track 02: Failed (Read error)")) << r.err.toStdString();

    // Every track failed: the log, when asked for, is where the files were to go.
    const QString logged = MakeTempFolder("all-failed");
    const CliRun withLog =
        Cli(RipArgs("sim:" + cue + "?error=200", logged, "wav") << "--tracks"
                                                                << "2"
                                                                << "--no-accuraterip"
                                                                << "--log");
    EXPECT_EQ(withLog.exitCode, 1);
    // Named after the album when the local database knows the disc, else rip.log.
    const QStringList files = FilesBelow(logged);
    ASSERT_EQ(files.size(), 1) << withLog.out.toStdString();
    EXPECT_TRUE(files[0].endsWith(".log")) << files[0].toStdString();
}

TEST(RipFaults, DamagedSectorsAreNamedAndTheBestCopyKeptOnlyWhenAsked) {
    const image::ImageDisc disc = ThreeTrackDisc();
    const QString cue = WriteDisc(disc);
    // Track 2 starts at sector 150; its sectors 50-52 are 0:00.66-0:00.70 into it.
    const QString damagedRange = QStringLiteral("0:00.66") + QChar(0x2013) + "0:00.70";
    const QByteArray want = TrackAudio(disc, 1);
    struct Case {
        const char* fault;
        const char* readMode;
        const char* copyMode;
        bool keep;
        const char* failure; // without keeping
    };
    const Case cases[] = {
        {"error=200-202", "2", "on-the-fly", true, nullptr},
        {"error=200-202", "3", "track-at-once", true, nullptr},
        {"error=200-202", "4", "on-the-fly", true, nullptr},
        {"error=200-202", "3", "on-the-fly", false, "Failed (Read error)"},
        {"error=200-202", "4", "track-at-once", false, "Failed (Read error)"},
        {"noise=200-202", "3", "on-the-fly", false, "Failed (the reads never agreed)"},
        {"noise=200-202", "4", "on-the-fly", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " mode " + c.readMode + " " + c.copyMode +
                     (c.keep ? " keep" : ""));
        const QString out = MakeTempFolder("damaged");
        QStringList args = RipArgs("sim:" + cue + "?" + c.fault, out, "flac");
        args << "--tracks"
             << "2"
             << "--read-mode" << c.readMode << "--mode" << c.copyMode << "--json"
             << "--no-accuraterip"
             << "--log" << (c.keep ? "--keep-damaged" : "--no-keep-damaged");
        const CliRun r = Cli(args);
        EXPECT_EQ(r.exitCode, 1) << "a damaged track is no success";
        const QString status = r.texts().filter(QRegularExpression("^(Damaged|Failed)")).value(0);
        EXPECT_TRUE(status.contains("Suspicious position")) << r.out.toStdString();
        const QStringList flacs = FilesBelow(out).filter(".flac");
        EXPECT_TRUE(r.err.contains("track 02: " + status)) << "the reason on standard error too";
        if (!c.keep) {
            EXPECT_TRUE(status.startsWith(c.failure)) << status.toStdString();
            EXPECT_TRUE(flacs.isEmpty()) << flacs.join(' ').toStdString();
            continue;
        }
        QJsonObject log;
        for (const QString& line : r.out.split('\n', Qt::SkipEmptyParts))
            if (const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
                o["event"] == "log")
                log = o;
        const QJsonObject track = log["tracks"].toArray().at(0).toObject();
        EXPECT_FALSE(track["ok"].toBool());
        ASSERT_FALSE(track["suspicious"].toArray().isEmpty()) << r.out.toStdString();
        EXPECT_TRUE(status.startsWith("Damaged (the best copy was kept): Suspicious position"))
            << status.toStdString();
        if (QString(c.fault).startsWith("error")) {
            EXPECT_EQ(track["suspicious"].toArray().at(0).toString(), damagedRange);
        }
        ASSERT_EQ(flacs.size(), 1);
        EXPECT_EQ(track["file"].toString(), out + flacs[0]);
        const QByteArray got = decoded(out + flacs[0]);
        ASSERT_EQ(got.size(), want.size());
        // Every sector that differs from the disc lies in a range the rip named.
        const auto hundredths = [](qsizetype sector) { return sector * 100 / 75; };
        const auto named = [&](qsizetype sector) {
            for (const QJsonValue& v : track["suspicious"].toArray()) {
                const QStringList ends = v.toString().split(QChar(0x2013));
                const auto value = [](const QString& t) { // m:ss.hh
                    const QStringList parts = t.split(QRegularExpression("[:.]"));
                    return parts.size() == 3
                               ? parts[0].toLongLong() * 6000 + parts[1].toLongLong() * 100 +
                                     parts[2].toLongLong()
                               : -1;
                };
                if (ends.size() == 2 && value(ends[0]) <= hundredths(sector) &&
                    hundredths(sector) < value(ends[1]))
                    return true;
            }
            return false;
        };
        QStringList unnamed;
        int differing = 0;
        for (qsizetype at = 0; at < want.size(); at += 2352)
            if (got.mid(at, 2352) != want.mid(at, 2352)) {
                ++differing;
                if (!named(at / 2352))
                    unnamed << QString::number(at / 2352);
            }
        EXPECT_GT(differing, 0);
        EXPECT_TRUE(unnamed.isEmpty())
            << "damage not named in sectors " << unnamed.join(' ').toStdString() << " of "
            << r.out.toStdString();
    }
}

} // namespace
