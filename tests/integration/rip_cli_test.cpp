// vexcord-cli rip end to end on generated images: exact samples in every copy mode and the
// reading modes, the DSP options measured on the output, and every failure path.

#include <csignal>
#include <thread>

#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"
#include "rip_fixture.h"
#include "support/file_bytes.h"

namespace {

using namespace vx;
using namespace vx::test;

// Every test starts from a fresh generated three-track image and its own output folder; tests that
// run several rips point out at a new temporary folder first, so FilesBelow lists only that rip's
// files.
class RipCli : public ::testing::Test {
protected:
    void SetUp() override {
        disc = ThreeTrackDisc();
        cue = WriteDisc(disc);
        out = MakeTempFolder("out");
    }

    // A WAV rip named "<number>" with no tags and no network.
    CliRun rip(QStringList extra, const QString& device = {}) {
        // Options in extra come after these defaults, so a repeated option such as -o or -t in
        // extra is the one the rip uses, as OutputThatCannotBeCreatedFailsEachTrack and
        // SingleFileHoldsTheSelectedTracksBackToBackNamedAsTheFirst rely on.
        QStringList args{"rip",         "-d",          device.isEmpty() ? cue : device,
                         "-o",          out,           "-t",
                         "<number>",    "-e",          "wav",
                         "--no-freedb", "--no-cdtext", "--no-id3v1",
                         "--no-id3v2",  "--json",      "--no-accuraterip",
                         "--no-log"};
        args += extra;
        return Cli(args);
    }

    image::ImageDisc disc;
    QString cue, out;
};

TEST_F(RipCli, EveryCopyModeAndReadModeGivesTheImagesSamples) {
    struct Case {
        const char* mode;
        const char* readMode;
    };
    // Each of the two per-track copy modes is paired with read modes 0, 1 and 3, six rips in all,
    // and each must reproduce the image's samples exactly.
    const Case cases[] = {{"on-the-fly", "0"},    {"on-the-fly", "1"},    {"on-the-fly", "3"},
                          {"track-at-once", "0"}, {"track-at-once", "1"}, {"track-at-once", "3"}};
    for (const Case& c : cases) {
        out = MakeTempFolder("exact");
        const CliRun r = rip({"--mode", c.mode, "--read-mode", c.readMode});
        // ASSERT stops the test at the first failing combination, whose mode and read mode are
        // printed with both output streams.
        ASSERT_EQ(r.exitCode, 0) << c.mode << c.readMode << r.err.toStdString()
                                 << r.out.toStdString();
        ASSERT_EQ(FilesBelow(out), (QStringList{"01.wav", "02.wav", "03.wav"}));
        for (int t = 0; t < 3; ++t)
            EXPECT_TRUE(WavData(out + QString::asprintf("%02d.wav", t + 1)) == TrackAudio(disc, t))
                << c.mode << " read mode " << c.readMode << " track " << t + 1;
    }
}

TEST_F(RipCli, SingleFileHoldsTheSelectedTracksBackToBackNamedAsTheFirst) {
    // Tracks 1 and 3 go into one file, named with track 1's number and the title given with
    // --title 1=First.
    const CliRun r = rip({"--mode", "single", "--tracks", "1,3", "-t", "<number> <title>",
                          "--title", "1=First", "--title", "3=Third"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(FilesBelow(out), QStringList{"01 First.wav"});
    EXPECT_TRUE(WavData(out + "01 First.wav") == TrackAudio(disc, 0) + TrackAudio(disc, 2));
}

TEST_F(RipCli, SameSamplesAsCdParanoia) {
    const QString ref = out + "ref.wav";
    // cd-paranoia's -w writes track 2 as a WAV file, the reference that the rip of track 2 must
    // match sample for sample.
    const CliRun p = RunProgram("cd-paranoia", {"-d", cue, "-w", "2", ref});
    ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
    // The reference stays in the first folder, so the rip's folder holds only its own output.
    out = MakeTempFolder("vs");
    ASSERT_EQ(rip({"--tracks", "2"}).exitCode, 0);
    EXPECT_TRUE(WavData(out + "02.wav") == WavData(ref));
}

// Only the encoders that work through FFmpeg load it; the dynamic loader's own report says
// which libraries a run loaded.
TEST_F(RipCli, FfmpegIsLoadedOnlyByTheEncodersThatUseIt) {
    ASSERT_EQ(rip({"--tracks", "1"}).exitCode, 0); // the first run learns FFmpeg's encoders
    const struct {
        const char* encoder;
        bool loadsFfmpeg;
    } cases[] = {{"wav", false}, {"mp3", false}, {"flac", false}, {"mp4", true}};
    for (const auto& c : cases) {
        out = MakeTempFolder("ffmpeg");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With LD_DEBUG=files the glibc dynamic loader reports each library it loads on standard
        // error, which is what loaderReport searches below.
        env.insert("LD_DEBUG", "files");
        p.setProcessEnvironment(env);
        p.start(CliPath(),
                {"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", c.encoder, "--tracks", "1",
                 "--no-freedb", "--no-cdtext", "--json", "--no-accuraterip", "--no-log"});
        ASSERT_TRUE(p.waitForFinished(120000)) << c.encoder;
        ASSERT_EQ(p.exitCode(), 0) << c.encoder;
        EXPECT_EQ(FilesBelow(out).size(), 1) << c.encoder;
        const QByteArray loaderReport = p.readAllStandardError();
        // The PCM WAV plug-in shows up in every case, so finding it proves the loader report was
        // captured before the absence of libavcodec is taken as meaningful.
        EXPECT_TRUE(loaderReport.contains("xa_pcmwav.so")) << "the report lists what loaded";
        // Only the mp4 case may load libavcodec; wav, mp3 and flac must finish without it.
        EXPECT_EQ(loaderReport.contains("libavcodec"), c.loadsFfmpeg) << c.encoder;
    }
}

// What each DSP option does, measured on the ripped samples of track 1.
TEST_F(RipCli, DspOptionsThroughARealRip) {
    const QByteArray src = TrackAudio(disc, 0);
    // The track is 16-bit stereo, four bytes a frame, so frames counts left and right sample
    // pairs.
    const size_t frames = size_t(src.size()) / 4;
    // Returns frame i as its left and right samples, the 16-bit samples at indexes 2i and 2i+1.
    auto frame = [](const QByteArray& pcm, size_t i) {
        return std::pair{SampleAt(pcm, 2 * i), SampleAt(pcm, 2 * i + 1)};
    };

    out = MakeTempFolder("lead");
    ASSERT_EQ(rip({"--tracks", "1", "--lead-silence", "0.5", "--trail-silence", "0.2"}).exitCode,
              0);
    // At 44,100 frames a second and four bytes a frame, 0.5 s of lead silence is 88,200 zero bytes
    // and 0.2 s of trail silence is 35,280, around the untouched track.
    EXPECT_TRUE(WavData(out + "01.wav") == QByteArray(88200, 0) + src + QByteArray(35280, 0));

    out = MakeTempFolder("left");
    ASSERT_EQ(rip({"--tracks", "1", "--channel", "left"}).exitCode, 0);
    QByteArray pcm = WavData(out + "01.wav");
    ASSERT_EQ(size_t(pcm.size()), frames * 4);
    // A step of 997 frames checks a spread of frames across the track without comparing every one.
    for (size_t i = 0; i < frames; i += 997) {
        EXPECT_EQ(frame(pcm, i).first, frame(src, i).second) << i; // right copied over left
        EXPECT_EQ(frame(pcm, i).second, frame(src, i).second) << i;
    }

    out = MakeTempFolder("swap");
    ASSERT_EQ(rip({"--tracks", "1", "--swap-channels"}).exitCode, 0);
    pcm = WavData(out + "01.wav");
    // --swap-channels must exchange left and right in each checked frame.
    for (size_t i = 0; i < frames; i += 997)
        EXPECT_EQ(frame(pcm, i), std::pair(frame(src, i).second, frame(src, i).first)) << i;

    out = MakeTempFolder("bytes");
    ASSERT_EQ(rip({"--tracks", "1", "--swap-bytes"}).exitCode, 0);
    pcm = WavData(out + "01.wav");
    // The step of 998 bytes keeps i even, the first byte of a sample, which must equal the
    // source's second byte.
    for (qsizetype i = 0; i < src.size(); i += 2 * 499)
        EXPECT_EQ(pcm[i], src[i + 1]) << i;

    for (const char* mode : {"on-the-fly", "track-at-once"}) {
        out = MakeTempFolder("norm");
        // Normalizing to 50 is checked in both copy modes on track 3.
        ASSERT_EQ(rip({"--tracks", "3", "--normalize", "50", "--mode", mode}).exitCode, 0);
        pcm = WavData(out + "03.wav");
        int peak = 0;
        for (qsizetype i = 0; i < pcm.size() / 2; ++i)
            peak = std::max(peak, std::abs(int(SampleAt(pcm, size_t(i)))));
        // Half of full scale, 32767, is 16383.5; the tolerance of 2 allows for rounding of the
        // scaled samples.
        EXPECT_NEAR(peak, 16383, 2) << mode;
    }

    out = MakeTempFolder("fade");
    ASSERT_EQ(rip({"--tracks", "1", "--fade-in", "0.5", "--fade-out", "0.5"}).exitCode, 0);
    pcm = WavData(out + "01.wav");
    ASSERT_EQ(pcm.size(), src.size());
    // With half-second fades the first frame is silent, the middle frame lies outside both fades,
    // and the last frame's left sample is within 1 of zero.
    EXPECT_EQ(frame(pcm, 0), (std::pair<int16_t, int16_t>(0, 0)));
    EXPECT_EQ(frame(pcm, frames / 2), frame(src, frames / 2)); // the middle is untouched
    EXPECT_LE(std::abs(frame(pcm, frames - 1).first), 1);

    out = MakeTempFolder("strip");
    ASSERT_EQ(rip({"--tracks", "2", "--strip-silence"}).exitCode, 0);
    pcm = WavData(out + "02.wav");
    // Stripping silence must shorten track 2 by more than 30 sectors and leave a nonzero first
    // frame, so its leading silence is gone.
    EXPECT_LT(pcm.size(), TrackAudio(disc, 1).size() - 30 * 2352);
    EXPECT_NE(frame(pcm, 0), (std::pair<int16_t, int16_t>(0, 0)));

    out = MakeTempFolder("offsets");
    // Offsets 10,-10 move track 2's start 10 sectors later and its end 10 sectors earlier.
    ASSERT_EQ(rip({"--tracks", "2", "--offsets", "10,-10"}).exitCode, 0);
    const QByteArray whole = TrackAudio(disc, 0) + TrackAudio(disc, 1) + TrackAudio(disc, 2);
    // Track 2 begins at sector 150 of the image, so the expected bytes start at sector 160 and run
    // for 100 sectors.
    EXPECT_TRUE(WavData(out + "02.wav") == whole.mid((150 + 10) * 2352, 100 * 2352));

    out = MakeTempFolder("range");
    // Both times count sectors here, so the file is track 1's sectors 10 to 29: 20 × 2352 bytes
    // from byte 23,520.
    ASSERT_EQ(rip({"--tracks", "1", "--start", "00:00.10", "--length", "00:00.20"}).exitCode, 0);
    EXPECT_TRUE(WavData(out + "01.wav") == src.mid(10 * 2352, 20 * 2352));
}

TEST_F(RipCli, UnreadableSectorFailsOnlyItsTrackAndLeavesNoFile) {
    // Sectors 200 to 205 lie in track 2, the only track whose file is missing in the expectations
    // below.
    const QString sim = "sim:" + cue + "?error=200-205";
    const CliRun r = rip({}, sim);
    EXPECT_EQ(r.exitCode, 1);
    // Track 2 leaves no file, while tracks 1 and 3 are still ripped and the run exits 1.
    EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "03.wav"}));
    EXPECT_TRUE(r.texts().contains("Failed (Read error)")) << r.out.toStdString();
    EXPECT_TRUE(r.texts().contains("Done, 2 track(s) were successfully extracted, 1 failed"));
    for (const char* mode : {"track-at-once", "single"}) {
        out = MakeTempFolder("err");
        const CliRun again = rip({"--mode", mode}, sim);
        EXPECT_EQ(again.exitCode, 1);
        // In single mode all tracks share one file, so one failed track leaves no file at all;
        // track-at-once keeps tracks 1 and 3 as the first run does.
        const QStringList expected =
            mode == QString("single") ? QStringList{} : QStringList{"01.wav", "03.wav"};
        EXPECT_EQ(FilesBelow(out), expected);
    }
}

TEST_F(RipCli, OutputThatCannotBeCreatedFailsEachTrack) {
    // A regular file named blocked makes blocked/sub impossible to create as a folder, which the
    // system reports as "Not a directory".
    QFile blocker(out + "blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The status says which folder and why, after the status text.
    const QString why = ": the folder " + out + "blocked/sub cannot be used (Not a directory)";
    const CliRun fly = rip({"-o", out + "blocked/sub"});
    EXPECT_EQ(fly.exitCode, 1);
    // All three tracks fail, each with the folder and reason after the status text; the first
    // run's text carries an "ACD - " prefix that the track-at-once text below lacks.
    EXPECT_EQ(fly.texts().count("Failed (ACD - File creation error)" + why), 3)
        << fly.out.toStdString();
    const CliRun tao = rip({"-o", out + "blocked/sub", "--mode", "track-at-once"});
    EXPECT_EQ(tao.texts().count("Failed (File creation error)" + why), 3) << tao.out.toStdString();
}

TEST_F(RipCli, TrackEndingBeforeItStartsStopsTheJob) {
    // Offsets 150,-150 move each start 150 sectors later and each end 150 earlier, enough for a
    // track to end before it starts.
    const CliRun r = rip({"--offsets", "150,-150"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.texts().count("Failed (Invalid parameters)"), 1); // the job stops at once
    // The job stops before any file is written.
    EXPECT_TRUE(FilesBelow(out).isEmpty());
}

// A full disk: the shell gives the rip a file-size limit, as a nearly full disk would.
TEST_F(RipCli, FullDiskStopsTheJobAndLeavesNoPartialFile) {
    for (const char* mode : {"track-at-once", "on-the-fly"}) {
        out = MakeTempFolder("full");
        // trap '' XFSZ makes an over-limit write fail with an error instead of killing the
        // process, and ulimit -f 400 caps each file at 400 blocks of 512 bytes, 204,800 bytes,
        // less than track 1's 150 sectors of 352,800 bytes.
        const QString command =
            QString("trap '' XFSZ; ulimit -f 400; exec '%1' rip -d '%2' -o '%3' -t '<number>' -e "
                    "wav --no-freedb --no-cdtext --no-id3v1 --no-id3v2 --json --mode %4")
                .arg(CliPath(), cue, out, mode);
        const CliRun r = RunProgram("sh", {"-c", command});
        EXPECT_EQ(r.exitCode, 1) << mode << r.err.toStdString();
        const QStringList texts = r.texts();
        // Exactly one track fails with the disk-full text, since the job stops at the first failed
        // write.
        EXPECT_EQ(texts.count("Failed (Write error, disk full?)"), 1)
            << mode << r.out.toStdString();
        // No partial audio file; the log of the failed rip may be there.
        EXPECT_TRUE(FilesBelow(out).filter(QRegularExpression("^(?!rip\\.log$)")).isEmpty())
            << FilesBelow(out).join(' ').toStdString();
    }
}

TEST_F(RipCli, InterruptCancelsCleanly) {
    for (const char* mode : {"on-the-fly", "track-at-once"}) {
        out = MakeTempFolder("cancel");
        QProcess p;
        // ?slow=40 slows the simulated drive so the rip is still running when SIGINT arrives.
        p.start(CliPath(), {"rip", "-d", "sim:" + cue + "?slow=40", "-o", out, "-t", "<number>",
                            "-e", "wav", "--no-freedb", "--no-cdtext", "--json", "--mode", mode});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray seen;
        // Reading stops at the first JSON progress event, or after 10 seconds with no output, and
        // SIGINT is sent either way.
        while (!seen.contains("\"event\":\"progress\"") && p.waitForReadyRead(10000))
            seen += p.readAllStandardOutput();
        ::kill(pid_t(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(30000));
        seen += p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 1) << mode;
        EXPECT_TRUE(seen.contains("Cancelled")) << seen.constData();
        // The interrupted rip exits 1, reports Cancelled and leaves no output file in either mode.
        EXPECT_TRUE(FilesBelow(out).isEmpty()) << mode << FilesBelow(out).join(' ').toStdString();
    }
}

// A title is data: it neither leaves the output folder nor changes the command's arguments.
TEST_F(RipCli, HostileTitleStaysInTheFolderAndIsOneArgument) {
    // The title holds a double quote, shell command substitutions and ../ path parts; none may run
    // as a command or move the file out of the folder.
    const QString title = "a\"; $(touch pwned); `touch pwned2` ../../x";
    // --exec copies the ripped file to a name built from the title, and --wait makes the run wait
    // for cp, so the copy exists when the run returns.
    const CliRun r = rip({"--tracks", "2", "-t", "<title>", "--title", "2=" + title, "--exec",
                          "cp <filename1> <filename2>.copy", "--wait"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
    const QStringList files = FilesBelow(out);
    ASSERT_EQ(files.size(), 2) << files.join('|').toStdString();
    // The double quote and the slashes are dropped from the name, so ../../x becomes ....x and the
    // file stays in out.
    EXPECT_TRUE(files.contains("a; $(touch pwned); `touch pwned2` ....x.wav"))
        << files.join('|').toStdString();
    // The copy exists only if cp got each file name as one argument despite its spaces, quote and
    // dollar signs.
    EXPECT_TRUE(files.contains("a; $(touch pwned); `touch pwned2` ....x.copy"));
    // Neither touch ran, in the output folder or in the test's working folder.
    EXPECT_FALSE(QFile::exists(out + "pwned"));
    EXPECT_FALSE(QFile::exists("pwned"));
    const QStringList texts = r.texts();
    EXPECT_TRUE(texts.contains("Waiting for the external command to complete..."));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith("Launching external command: (cp ");
    }));
}

// Only a command that succeeded may delete the rip's output. With --wait the command's
// failure is the track's; without it the run still ends in failure.
TEST_F(RipCli, FailedCommandKeepsTheOutputAndFailsTheRun) {
    struct Case {
        QString command;
        bool wait;
        int exitCode;
        bool outputKept;
        QString message; // in a status line
    };
    // Cases: a nonzero exit, death by SIGKILL, a program that cannot start, the nonzero exit
    // without --wait, and a command that succeeds, the only case where --delete-output removes the
    // WAV.
    const Case cases[] = {
        {"sh -c \"exit 3\"", true, 1, true, "failed with exit code 3"},
        {"sh -c \"kill -9 $$\"", true, 1, true, "was killed by signal 9 (SIGKILL)"},
        {"no-such-program-vx <filename1>", true, 1, true, "Error executing command: "},
        {"sh -c \"exit 3\"", false, 1, true, "failed with exit code 3"},
        {"true", true, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString() + (c.wait ? " --wait" : ""));
        out = MakeTempFolder("failcmd");
        QStringList extra{"--tracks", "1", "--exec", c.command, "--delete-output"};
        if (c.wait)
            extra << "--wait";
        const CliRun r = rip(extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out.toStdString() << r.err.toStdString();
        // A kept file must still hold track 1's exact samples.
        EXPECT_EQ(QFile::exists(out + "01.wav"), c.outputKept);
        if (c.outputKept) {
            EXPECT_TRUE(WavData(out + "01.wav") == TrackAudio(disc, 0));
        }
        const QStringList texts = r.texts();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
                return t.contains(c.message);
            })) << r.out.toStdString();
        }
        // The "Error executing external command" status appears only when the run waited for a
        // failed command; without --wait the exit-code message still appears but this status does
        // not.
        EXPECT_EQ(texts.contains("Error executing external command"), c.wait && c.outputKept)
            << r.out.toStdString();
    }
}

// The program blocks signals for its own signal thread; a command must not inherit that.
TEST_F(RipCli, CommandsStartWithNoSignalBlocked) {
    // cp copies its own /proc/self/status beside the WAV, recording the signal masks the command
    // started with.
    const CliRun r =
        rip({"--tracks", "1", "--exec", "cp /proc/self/status <filename2>.status", "--wait"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile file(out + "01.status");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray status = file.readAll();
    // SigBlk is the blocked-signal mask in hex; all zeros means no signal was blocked.
    EXPECT_TRUE(status.contains("\nSigBlk:\t0000000000000000\n")) << status.constData();
    // 32 and 33, the C library's own, stay ignored by posix_spawn itself.
    EXPECT_TRUE(status.contains("\nSigIgn:\t0000000180000000\n") ||
                status.contains("\nSigIgn:\t0000000000000000\n"))
        << status.constData();
}

// Ctrl-C while the program waits for commands it did not wait for after the last track:
// they are asked to stop (and can, their SIGTERM not blocked) and the run fails.
TEST_F(RipCli, InterruptWhileCommandsRunAfterTheJobStopsThem) {
    QProcess p;
    // The command's shell traps TERM to write a .term file and exit, writes .ready once the trap
    // is set, and waits on a background sleep so the trap runs as soon as TERM arrives rather than
    // after the sleep; there is no --wait, so the job finishes first.
    p.start(CliPath(),
            {"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", "wav", "--no-freedb",
             "--no-cdtext", "--json", "--tracks", "1", "--exec",
             "sh -c \"trap 'touch <filename2>.term; exit 0' TERM; touch <filename2>.ready; "
             "sleep 15 & wait\""});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray seen;
    // Waits for the job's JSON done event, after which the command runs unwaited.
    while (!seen.contains("\"event\":\"done\"") && p.waitForReadyRead(10000))
        seen += p.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("\"event\":\"done\"")) << seen.constData();
    // Polls up to 500 times 10 ms, five seconds, for .ready, so SIGINT is sent only after the trap
    // is in place.
    for (int i = 0; i < 500 && !QFile::exists(out + "01.ready"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QFile::exists(out + "01.ready"));
    ::kill(pid_t(p.processId()), SIGINT);
    // Eight seconds is less than the command's 15-second sleep, so ending in time shows the
    // command was stopped; on a timeout the process is killed so it does not outlive the test.
    const bool ended = p.waitForFinished(8000);
    if (!ended)
        p.kill();
    ASSERT_TRUE(ended);
    seen += p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 1);
    // .term proves the command received TERM, and the WAV is kept.
    EXPECT_TRUE(QFile::exists(out + "01.term"));
    EXPECT_TRUE(seen.contains("was stopped")) << seen.constData();
    EXPECT_TRUE(QFile::exists(out + "01.wav"));
}

TEST_F(RipCli, PlaylistTagsAndStatusLines) {
    // No name template is given and CD-Text is read, so the folder and file names come from the
    // disc's text.
    const CliRun r = Cli({"rip", "-d", cue, "-o", out, "-e", "flac", "--cdtext", "--no-freedb",
                          "--m3u", "--mode", "track-at-once", "--normalize", "90", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString folder = out + "Test Band - Test Album/";
    QFile m3u(folder + "Test Band - Test Album.m3u");
    ASSERT_TRUE(m3u.open(QIODevice::ReadOnly));
    // The playlist names the three files, each line ending in CR LF.
    EXPECT_EQ(m3u.readAll(), QByteArray("01. Loud.flac\r\n02. Framed.flac\r\n03. Quiet.flac\r\n"));
    const QStringList texts = r.texts();
    for (const char* t : {"Initializing...", "Extracting Loud...", "Finding maximum peak level...",
                          "Normalizing...", "Encoding...", "Encoding Loud...",
                          "Done, track(s) were successfully extracted"})
        EXPECT_TRUE(texts.contains(t)) << t;
    // ffprobe reads track 2's FLAC tags to show that the CD-Text title and album were written.
    const CliRun probe =
        RunProgram("ffprobe", {"-v", "error", "-show_entries", "format_tags=title,artist,album",
                               "-of", "compact", folder + "02. Framed.flac"});
    EXPECT_TRUE(probe.out.contains("Framed")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("Test Album"));
}

TEST_F(RipCli, DryRunAndBadArguments) {
    // A dry run prints each planned file's full path on its own line and creates nothing.
    const CliRun dry = Cli({"rip", "-d", cue, "-o", out, "-e", "flac", "-t", "<number>",
                            "--no-freedb", "--dry-run", "--tracks", "2-3"});
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.out, out + "02.flac\n" + out + "03.flac\n");
    EXPECT_TRUE(FilesBelow(out).isEmpty());
    // Each argument set is invalid on its own, with the rip's defaults around it, and must exit 2
    // with a message on standard error.
    const QStringList bad[] = {
        {"--tracks", "0"},       {"--mode", "fast"},     {"--normalize", "0"},
        {"--read-mode", "5"},    {"--offsets", "200,0"}, {"--channel", "mid"},
        {"--start", "00:01.00"}, {"-e", "nosuchcodec"},  {"--wait"},
        {"--lead-silence", "3"}, {"-o", "relative"}};
    for (const QStringList& extra : bad) {
        const CliRun r = rip(extra);
        EXPECT_EQ(r.exitCode, 2) << extra.join(' ').toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// --offset shifts the rip by its samples across the tracks' boundaries, for this run only;
// a value that is not a number of samples within ten sectors is refused.
TEST_F(RipCli, OffsetShiftsTheRipAndRefusesBadValues) {
    // Tracks 1 to 3 back to back, so a shifted read of track 2 can be cut out of one array.
    const QByteArray all = TrackAudio(disc, 0) + TrackAudio(disc, 1) + TrackAudio(disc, 2);
    const qsizetype second = TrackAudio(disc, 0).size(), length = TrackAudio(disc, 1).size();
    // -5880 samples is -23,520 bytes, exactly 10 sectors, reaching back into track 1; 1000 samples
    // is 4,000 bytes, running into track 3.
    for (int offset : {-5880, 1000}) {
        out = MakeTempFolder("offset");
        const CliRun r = rip({"--tracks", "2", "--offset", QString::number(offset)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // An offset counts stereo frames of four bytes, so the expected bytes start offset × 4
        // bytes from track 2's start and keep its length.
        EXPECT_TRUE(WavData(out + "02.wav") == all.mid(second + offset * 4, length)) << offset;
    }
    out = MakeTempFolder("badoffset");
    // Values one step past either end of the range, not a number, empty, a number with trailing
    // text, a fraction, and one too large for an int.
    for (const char* bad : {"5881", "-5881", "ten", "", "12x", "1.5", "99999999999"}) {
        const CliRun r = rip({"--offset", bad, "--tracks", "1"});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(r.err.contains("--offset must be samples from -5880 to 5880"))
            << bad << r.err.toStdString();
        EXPECT_TRUE(FilesBelow(out).isEmpty());
    }
}

// --test-and-copy fails a track whose two readings differ and keeps the others.
TEST_F(RipCli, TestAndCopyFailsATrackThatReadsDifferently) {
    // The garble query targets track 2, as the expected files show; a test-and-copy rip then fails
    // that track alone.
    const QString device = "sim:" + cue + "?garble=200:1";
    const CliRun r = rip({"--test-and-copy"}, device);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.texts().contains("Failed (Test and copy mismatch)")) << r.out.toStdString();
    EXPECT_EQ(FilesBelow(out), (QStringList{"01.wav", "03.wav"}));
    out = MakeTempFolder("tac");
    const CliRun plain = rip({"--tracks", "2"}, device);
    EXPECT_EQ(plain.exitCode, 0);
    // Without --test-and-copy the same device gives track 2 different bytes and exit 0, so the
    // mismatch above came from the garbled reading.
    EXPECT_FALSE(WavData(out + "02.wav") == TrackAudio(disc, 1)) << "the garbled sector went in";
}

TEST_F(RipCli, FlacSubformatsByNameOrIndex) {
    // Subformats are given by name or index; 18 is past the last index, 17, and "no verify"
    // matches more than one name. Cases that succeed carry an empty error, which any output
    // contains.
    const struct {
        const char* subformat;
        int exitCode;
        const char* error;
    } cases[] = {{"Level 5", 0, ""},   {"no verify, level 5", 0, ""},
                 {"14", 0, ""},        {"17", 0, ""},
                 {"18", 2, "0 to 17"}, {"no verify", 2, "matches several"}};
    for (const auto& c : cases) {
        // --dry-run checks the subformat without ripping.
        const CliRun r = rip({"-e", "flac", "-s", c.subformat, "--dry-run", "--tracks", "1"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.subformat << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.error)) << c.subformat << r.err.toStdString();
    }
}

} // namespace

namespace {

using namespace vx;
using namespace vx::test;

TEST(RipCliTexts, WavTaggingAndACommandThatCannotStart) {
    const image::ImageDisc disc = ThreeTrackDisc();
    const QString cue = WriteDisc(disc);
    const QString out = MakeTempFolder("tag");
    // Track-at-once WAV with CD-Text and an --exec program that cannot start: the tagging steps
    // still run, and the failed start fails the run with exit 1.
    const CliRun r = Cli({"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", "wav", "--no-freedb",
                          "--cdtext", "--tracks", "1", "--mode", "track-at-once", "--exec",
                          "no-such-program-vx <filename1>", "--wait", "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const QStringList texts = r.texts();
    EXPECT_TRUE(texts.contains("Tagging...")) << r.out.toStdString();
    EXPECT_TRUE(texts.contains("Tagging Loud..."));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith("Error executing command: no-such-program-vx ");
    })) << r.out.toStdString();
    // The audio is untouched by the information block behind it.
    EXPECT_TRUE(WavData(out + "01.wav") == TrackAudio(disc, 0));
}

} // namespace

namespace {

// MP3: the ID3v2 tag goes in through the encoder, the ID3v1 tag is written after it.
TEST(RipCliTags, Mp3CarriesBothTags) {
    using namespace vx::test;
    const QString cue = WriteDisc(ThreeTrackDisc());
    const QString out = MakeTempFolder("mp3");
    // CD-Text supplies track 3's title and album, and --year and --genre the rest.
    const CliRun r = Cli({"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", "mp3", "--cdtext",
                          "--no-freedb", "--tracks", "3", "--year", "1999", "--genre", "Rock"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile f(out + "03.mp3");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("ID3"));
    // An ID3v1 tag is the file's last 128 bytes, starting with TAG, with its 30-byte title at
    // offset 3 and its genre byte last.
    const QByteArray v1 = bytes.right(128);
    ASSERT_TRUE(v1.startsWith("TAG"));
    EXPECT_TRUE(v1.mid(3, 30).startsWith("Quiet"));
    EXPECT_EQ(uchar(v1[127]), 17); // Rock
    const CliRun probe =
        RunProgram("ffprobe", {"-v", "error", "-show_entries", "format_tags=title,album,date",
                               "-of", "compact", out + "03.mp3"});
    // ffprobe must read the same values back from the ID3v2 tag.
    EXPECT_TRUE(probe.out.contains("title=Quiet")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("album=Test Album"));
    EXPECT_TRUE(probe.out.contains("1999"));
}

} // namespace

namespace {

// System codecs: a format chosen for this run only; CD-format PCM is the ripped WAV itself.
TEST(RipCliSystemCodecs, ChosenFormatForThisRunOnly) {
    using namespace vx::test;
    const vx::image::ImageDisc disc = ThreeTrackDisc();
    const QString cue = WriteDisc(disc);
    const QString out = MakeTempFolder("sys");
    // common rips track 2 with no tags, so only the codec choice differs between the runs.
    const QStringList common{"rip", "-d",         cue,           "-o",          out,
                             "-t",  "<number>",   "--no-freedb", "--no-cdtext", "--tracks",
                             "2",   "--no-id3v1", "--no-id3v2"};
    // -e system with no format after a colon is refused as a bad argument.
    const CliRun none = Cli(common + QStringList{"-e", "system"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("no system codec format is chosen")) << none.err.toStdString();
    // The CD-format PCM choice in track-at-once mode yields a .wav file holding track 2's samples.
    const CliRun pcm =
        Cli(common +
            QStringList{"-e", "system:PCM signed 16-bit little-endian: 44,100 Hz, 16 Bit, Stereo",
                        "--mode", "track-at-once"});
    ASSERT_EQ(pcm.exitCode, 0) << pcm.err.toStdString();
    EXPECT_TRUE(WavData(out + "02.wav") == TrackAudio(disc, 1));
    const CliRun mp2 = Cli(common + QStringList{"-e", "system:MP2"});
    ASSERT_EQ(mp2.exitCode, 0) << mp2.err.toStdString();
    EXPECT_TRUE(QFile::exists(out + "02.mp2"));
    EXPECT_EQ(Cli({"settings", "get", "b46"}).out, "0\n"); // nothing was saved
}

} // namespace

namespace {

// A tag that cannot be written fails the track with "Failed": here the disk fills up
// exactly when the information block is appended to the finished WAV file.
TEST(RipCliTexts, TagThatCannotBeWrittenFailsTheTrack) {
    using namespace vx::test;
    vx::image::ImageDisc disc;
    vx::image::ImageTrack t;
    t.samples = Music(143, 5, 10000); // 143 sectors: the WAV ends 4 bytes short of 657 blocks
    t.title = "Tight";
    t.performer = "Band";
    disc.tracks = {t};
    const QString cue = WriteDisc(disc);
    const QString out = MakeTempFolder("tagfail");
    // 143 sectors × 2352 bytes is 336,336 bytes of audio, 336,380 with the 44-byte WAV header,
    // while ulimit -f 657 allows 657 × 512 = 336,384 bytes, so the audio fits and the information
    // block appended after it does not.
    const QString command =
        QString("trap '' XFSZ; ulimit -f 657; exec '%1' rip -d '%2' -o '%3' -t '<number>' -e wav "
                "--no-freedb --cdtext --json")
            .arg(CliPath(), cue, out);
    const CliRun r = RunProgram("sh", {"-c", command});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The failed tag write makes the run exit 1 with a bare "Failed" status.
    EXPECT_TRUE(r.texts().contains("Failed")) << r.out.toStdString();
    // The audio itself is whole.
    EXPECT_TRUE(WavData(out + "01.wav") == TrackAudio(disc, 0));
}

} // namespace

namespace {

// The tray is locked while the job runs; the disc is ejected afterwards only when every
// track succeeded and ejecting is switched on.
TEST(RipCliTray, EjectOnlyWhenNothingFailed) {
    using namespace vx::test;
    const QString cue = WriteDisc(ThreeTrackDisc());
    // b6d stays set across both cases and is set back to false at the end.
    ASSERT_EQ(Cli({"settings", "set", "b6d", "true"}).exitCode, 0);
    struct Case {
        const char* faults;
        int exitCode;
        QByteArray log;
    };
    // Without faults the tray log records lock, unlock and eject; a failed track leaves lock and
    // unlock only.
    const Case cases[] = {{"", 0, "lock\nunlock\neject\n"},
                          {"&error=200-205", 1, "lock\nunlock\n"}};
    for (const Case& c : cases) {
        const QString folder = MakeTempFolder("tray");
        // traylog names a file where the simulated drive records each tray action; the faults
        // follow as a further query option.
        const QString device = "sim:" + cue + "?traylog=" + folder + "tray.log" + c.faults;
        const CliRun r = Cli({"rip", "-d", device, "-o", folder + "out", "-e", "wav", "--no-freedb",
                              "--no-cdtext", "--quiet"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_EQ(ReadFileBytes(folder + "tray.log"), c.log) << c.faults;
    }
    ASSERT_EQ(Cli({"settings", "set", "b6d", "false"}).exitCode, 0);
}

} // namespace

namespace {

// What the encoder wrote into a file itself and what the job added after it.
struct FileTags {
    QString probed; // every tag ffprobe reads from the file, as it prints them
    bool id3v2Front = false;
    bool id3v1Tail = false;
    // Count of W3DI markers anywhere in the file.
    int wavInfoBlocks = 0;
};

// Reads what a finished file carries: the markers from its raw bytes, and its tags through ffprobe
// or, for WAV, through the program's own information-block reader.
FileTags readTags(const QString& path) {
    using namespace vx;
    using namespace vx::test;
    FileTags tags;
    QFile f(path);
    // A file that cannot be opened records a failure and returns empty tags, so the caller's
    // checks fail too.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return tags;
    }
    const QByteArray bytes = f.readAll();
    tags.id3v2Front = bytes.startsWith("ID3");
    // The size check keeps a file of 128 bytes or less from counting as having a tail tag.
    tags.id3v1Tail = bytes.size() > 128 && bytes.right(128).startsWith("TAG");
    tags.wavInfoBlocks = int(bytes.count("W3DI"));
    if (IsWavPath(path)) {
        // The information block is this program's own: its reader stands in for ffprobe.
        CSongInfo song;
        // When no block is read, probed stays empty and the titled cases fail; otherwise the
        // fields are printed as key=value lines like ffprobe's, so one case table checks both
        // readers.
        if (ReadWavInfoBlock(path, song))
            tags.probed = QString("title=%1\nartist=%2\nalbum=%3\nyear=%4\ngenre=%5\ntrack=%6\n")
                              .arg(song.title, song.artist, song.album, song.year, song.genre)
                              .arg(song.number);
        return tags;
    }
    // Both container and stream tags are requested, so tags a format keeps at either level are
    // seen.
    tags.probed = RunProgram("ffprobe", {"-v", "error", "-show_entries", "format_tags:stream_tags",
                                         "-of", "default=noprint_wrappers=1", path})
                      .out;
    return tags;
}

// One decision of the tags for every copy mode: an encoder opened while the disc is read
// and one that encodes the finished WAV get the same tags, and what the job writes after
// the encoder neither repeats nor replaces them.
TEST(RipCliTags, OnTheFlyAndTrackAtOnceTagAlike) {
    using namespace vx::test;
    const QString cue = WriteDisc(ThreeTrackDisc());
    struct Case {
        const char* encoder;
        const char* extension;
        QStringList flags;
        bool titled, id3v2Front, id3v1Tail;
        int wavInfoBlocks;
    };
    // Each case fixes whether title and album are read back, whether an ID3v2 tag opens the file,
    // whether an ID3v1 tag ends it, and how many W3DI markers it holds.
    const Case cases[] = {
        // Plug-ins that take fields: the song's values in the container's own tags.
        {"flac", ".flac", {"--id3v1", "--id3v2"}, true, false, false, 0},
        {"flac", ".flac", {"--id3v1", "--no-id3v2"}, true, false, false, 0},
        {"flac", ".flac", {"--no-id3v1", "--no-id3v2"}, false, false, false, 0},
        {"vorbis", ".ogg", {"--no-id3v1", "--id3v2"}, true, false, false, 0},
        // A plug-in that takes the block: ID3v2 in front from the encoder, ID3v1 behind from
        // the job.
        {"mp3", ".mp3", {"--id3v1", "--id3v2"}, true, true, true, 0},
        {"mp3", ".mp3", {"--id3v1", "--no-id3v2"}, true, false, true, 0},
        {"mp3", ".mp3", {"--no-id3v1", "--id3v2"}, true, true, false, 0},
        // No tags through the encoder: the job appends the information block, once.
        {"wav", ".wav", {"--id3v1", "--id3v2"}, true, false, false, 1},
        {"wav", ".wav", {"--no-id3v1", "--no-id3v2"}, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.encoder) + " " + c.flags.join(' ').toStdString();
        // The tags from each copy mode are kept so the two can be compared after both rips.
        FileTags byMode[2];
        const char* const modes[2] = {"on-the-fly", "track-at-once"};
        for (int m = 0; m < 2; ++m) {
            const QString out = MakeTempFolder("tags");
            const CliRun r =
                Cli(QStringList{"rip", "-d", cue, "-o", out, "-t", "<number>", "-e", c.encoder,
                                "--cdtext", "--no-freedb", "--tracks", "3", "--year", "1999",
                                "--genre", "Rock", "--mode", modes[m]} +
                    c.flags);
            ASSERT_EQ(r.exitCode, 0) << what << " " << modes[m] << r.err.toStdString();
            byMode[m] = readTags(out + "03" + c.extension);
            const FileTags& t = byMode[m];
            EXPECT_EQ(t.probed.contains("title=Quiet", Qt::CaseInsensitive), c.titled)
                << what << " " << modes[m] << "\n"
                << t.probed.toStdString();
            EXPECT_EQ(t.probed.contains("album=Test Album", Qt::CaseInsensitive), c.titled)
                << what << " " << modes[m];
            EXPECT_EQ(t.id3v2Front, c.id3v2Front) << what << " " << modes[m];
            EXPECT_EQ(t.id3v1Tail, c.id3v1Tail) << what << " " << modes[m];
            EXPECT_EQ(t.wavInfoBlocks, c.wavInfoBlocks) << what << " " << modes[m];
        }
        // Both copy modes must yield exactly the same tag text, not merely both pass the checks
        // above.
        EXPECT_EQ(byMode[0].probed, byMode[1].probed) << what;
    }
}

} // namespace
