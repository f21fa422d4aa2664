#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <thread>

#include "platform/child_process.h"
#include "rip/external_command.h"
#include "support/file_bytes.h"
#include "support/temp_home.h"

namespace {

using namespace vx;
using namespace std::chrono_literals;

void touch(const QString& path, const QByteArray& bytes = "x") {
    test::WriteFileBytes(path, bytes);
}

TEST(ChildProcess, ExitCodesAndStartFailures) {
    std::string error;
    auto ok = ChildProcess::Start({"sh", "-c", "exit 3"}, error);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Wait(), 3);
    EXPECT_FALSE(ChildProcess::Start({"/no/such/program"}, error));
    EXPECT_NE(error.find("/no/such/program"), std::string::npos);
    EXPECT_FALSE(ChildProcess::Start({}, error));
}

TEST(ChildProcess, TerminateEndsTheWholeGroup) {
    std::string error;
    auto p = ChildProcess::Start({"sh", "-c", "sleep 30 & sleep 30; wait"}, error);
    ASSERT_TRUE(p);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(p->Running());
    p->Terminate(500);
    EXPECT_FALSE(p->Running());
    EXPECT_EQ(*p->ExitCode(), 128 + SIGTERM);
}

// True once the file exists (a command says it is ready), within a few seconds.
bool appears(const QString& path) {
    for (int i = 0; i < 500 && !QFile::exists(path); ++i)
        std::this_thread::sleep_for(10ms);
    return QFile::exists(path);
}

// The caller's blocked and ignored signals for as long as it lives, as vexcord-cli has
// them: SIGINT, SIGTERM and SIGUSR1 kept for its signal thread, SIGPIPE and SIGXFSZ ignored.
class CallerSignals {
public:
    CallerSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGUSR1})
            sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &mask_);
        pipe_ = std::signal(SIGPIPE, SIG_IGN);
        xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~CallerSignals() {
        std::signal(SIGPIPE, pipe_);
        std::signal(SIGXFSZ, xfsz_);
        pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
    }

private:
    sigset_t mask_;
    void (*pipe_)(int);
    void (*xfsz_)(int);
};

// One line of /proc/<pid>/status, such as "SigBlk:\t0000000000000000".
QByteArray statusField(const QByteArray& status, const QByteArray& name) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed();
    return "missing";
}

TEST(ChildProcess, StartsWithNoSignalBlockedOrIgnored) {
    const QString copy = test::MakeTempFolder("sig") + "status";
    CallerSignals caller;
    std::string error;
    auto p = ChildProcess::Start({"cp", "/proc/self/status", copy.toStdString()}, error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->Wait(), 0);
    const QByteArray status = test::ReadFileBytes(copy);
    EXPECT_EQ(statusField(status, "SigBlk"), "0000000000000000");
    // Signals 32 and 33 are the C library's own: posix_spawn leaves them ignored and the
    // child's C library takes them over. Every other signal has its default action.
    EXPECT_EQ(statusField(status, "SigIgn").toULongLong(nullptr, 16) & ~0x180000000ull, 0u)
        << statusField(status, "SigIgn").constData();
}

// The polite request arrives: the command can clean up and exit on its own well before
// the kill.
TEST(ChildProcess, TerminateReachesTheChildOfACallerThatBlocksSignals) {
    const QString ready = test::MakeTempFolder("term") + "ready";
    CallerSignals caller;
    std::string error;
    auto p = ChildProcess::Start(
        {"sh", "-c", "trap 'exit 7' TERM; touch \"$0\"; sleep 30 & wait", ready.toStdString()},
        error);
    ASSERT_TRUE(p) << error;
    ASSERT_TRUE(appears(ready));
    const auto start = std::chrono::steady_clock::now();
    p->Terminate(10000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(p->ExitCode(), 7);
}

// The command's product takes the output's stem; the output goes when asked.
TEST(ExternalCommand, ProductIsRenamedTaggedAndOutputDeleted) {
    const QString folder = test::MakeTempFolder("cmd");
    const QString output = folder + "01. Title.wav";
    touch(output, "RIFF");
    QString tagged;
    ExternalCommandJob job;
    job.commandTemplate = "cp <filename1> <filename1>.mp3";
    job.outputPath = output;
    job.deleteOutput = true;
    job.tagMp3Product = [&](const QString& p) {
        tagged = p;
        return true;
    };
    RunExternalCommand(job);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_FALSE(QFile::exists(output + ".mp3"));
    EXPECT_EQ(test::ReadFileBytes(folder + "01. Title.mp3"), QByteArray("RIFF"));
    EXPECT_EQ(tagged, folder + "01. Title.mp3");
}

// A product whose tags cannot be written is reported, and the output, which still has the
// track's tags, stays.
TEST(ExternalCommand, AnUntaggedProductIsReportedAndTheOutputKept) {
    const QString folder = test::MakeTempFolder("cmdt");
    const QString output = folder + "01.wav";
    touch(output, "RIFF");
    ExternalCommandJob job;
    job.commandTemplate = "cp <filename1> <filename2>.mp3";
    job.outputPath = output;
    job.deleteOutput = true;
    job.tagMp3Product = [](const QString&) { return false; };
    const CommandResult result = RunExternalCommand(job);
    EXPECT_EQ(result.outcome, CommandResult::Outcome::NotTagged);
    EXPECT_TRUE(result.message.contains("the tags could not be written to its product " + folder +
                                        "01.mp3"))
        << result.message.toStdString();
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(QFile::exists(folder + "01.mp3"));
}

// A title is data: quotes, $(…), ";" and "../" reach the program as one argument.
TEST(ExternalCommand, HostileNamesReachTheProgramUnchanged) {
    const QString folder = test::MakeTempFolder("cmdh");
    const QString output = folder + "a\" ; touch pwned ; \"$(touch pwned2) ..` x.wav";
    touch(output);
    ExternalCommandJob job;
    job.commandTemplate = "cp <filename1> " + folder + "copy.bin";
    job.outputPath = output;
    RunExternalCommand(job);
    EXPECT_TRUE(QFile::exists(folder + "copy.bin"));
    EXPECT_FALSE(QFile::exists(folder + "pwned"));
    EXPECT_FALSE(QFile::exists(folder + "pwned2"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
}

TEST(ExternalCommand, StartFailureIsReportedAndNothingIsDeleted) {
    const QString folder = test::MakeTempFolder("cmdf");
    const QString output = folder + "01.wav";
    touch(output);
    QString message;
    ExternalCommandJob job;
    job.commandTemplate = "no-such-encoder-xyz <filename1>";
    job.outputPath = output;
    job.deleteOutput = true;
    message = RunExternalCommand(job).message;
    EXPECT_TRUE(message.startsWith("Error executing command: no-such-encoder-xyz " + output));
    EXPECT_TRUE(QFile::exists(output));
}

TEST(ExternalCommand, WaitedCommandEndsOnStopAndCommandsRunInOrder) {
    const QString folder = test::MakeTempFolder("cmdo");
    auto stop = std::make_shared<std::atomic<bool>>(false);
    ExternalCommandJob slow;
    slow.commandTemplate = "sleep 30";
    slow.outputPath = folder + "x.wav";
    slow.waitForCompletion = true;
    slow.stopRequested = stop;
    auto first = StartExternalCommand(slow);
    const QString log = folder + "order.txt";
    std::vector<std::shared_future<CommandResult>> later;
    for (int i = 0; i < 3; ++i) {
        ExternalCommandJob j;
        // ">" is dropped from command templates, so append with tee.
        j.commandTemplate = QStringLiteral("sh -c \"echo %1 | tee -a '%2'\"").arg(i).arg(log);
        j.outputPath = folder + QStringLiteral("%1.wav").arg(i);
        later.push_back(StartExternalCommand(j));
    }
    EXPECT_EQ(first.wait_for(300ms), std::future_status::timeout);
    stop->store(true);
    EXPECT_EQ(first.wait_for(5s), std::future_status::ready);
    WaitForExternalCommands();
    EXPECT_EQ(test::ReadFileBytes(log), QByteArray("0\n1\n2\n"));
}

// Only a command that succeeded may delete the output or have its product adopted; the
// result says what went wrong.
TEST(ExternalCommand, OnlySuccessDeletesTheOutputOrAdoptsTheProduct) {
    using Outcome = CommandResult::Outcome;
    struct Case {
        QString command;
        Outcome outcome;
        QString message; // contained in the result's
    };
    // ">" is dropped from command templates: the product is made with cp.
    const Case cases[] = {
        {"sh -c \"cp '<filename1>' '<filename1>.mp3'\"", Outcome::Succeeded, ""},
        {"sh -c \"cp '<filename1>' '<filename1>.mp3'; exit 3\"", Outcome::Failed,
         "External command for 01.wav (sh -c cp '"},
        {"sh -c \"cp '<filename1>' '<filename1>.mp3'; exit 3\"", Outcome::Failed,
         "failed with exit code 3"},
        {"sh -c \"cp '<filename1>' '<filename1>.mp3'; kill -TERM $$\"", Outcome::Failed,
         "was killed by signal 15 (SIGTERM)"},
        {"no-such-encoder-xyz <filename1>", Outcome::NotStarted,
         "Error executing command: no-such-encoder-xyz "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        const QString folder = test::MakeTempFolder("cmdr");
        const QString output = folder + "01.wav";
        touch(output, "RIFF");
        bool tagged = false;
        ExternalCommandJob job;
        job.commandTemplate = c.command;
        job.outputPath = output;
        job.deleteOutput = true;
        job.tagMp3Product = [&](const QString&) { return tagged = true; };
        const CommandResult result = RunExternalCommand(job);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_TRUE(result.message.contains(c.message)) << result.message.toStdString();
        const bool succeeded = c.outcome == Outcome::Succeeded;
        EXPECT_EQ(result.message.isEmpty(), succeeded);
        EXPECT_EQ(QFile::exists(output), !succeeded);
        EXPECT_EQ(QFile::exists(folder + "01.mp3"), succeeded);
        EXPECT_EQ(tagged, succeeded);
    }
}

// A stop ends the commands started before it, running or waiting for their turn, and
// leaves later ones alone; the job hears of each through its mailbox.
TEST(ExternalCommand, StopEndsEveryCommandStartedBeforeIt) {
    const QString folder = test::MakeTempFolder("cmds");
    auto mailbox = std::make_shared<CommandMailbox>();
    auto start = [&](const QString& command, const QString& name) {
        ExternalCommandJob job;
        job.commandTemplate = command;
        job.outputPath = folder + name;
        job.mailbox = mailbox;
        return StartExternalCommand(job);
    };
    auto running = start("sh -c \"trap 'touch <filename2>.term; exit 0' TERM; "
                         "touch <filename2>.ready; sleep 30 & wait\"",
                         "1.wav");
    auto queued = start("touch <filename2>.ran", "2.wav");
    ASSERT_TRUE(appears(folder + "1.ready"));
    const auto stopAt = std::chrono::steady_clock::now();
    StopExternalCommands();
    auto later = start("touch <filename2>.ran", "3.wav");
    ASSERT_EQ(later.wait_for(10s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 2s); // asked, not killed
    EXPECT_EQ(running.get().outcome, CommandResult::Outcome::Stopped);
    EXPECT_EQ(queued.get().outcome, CommandResult::Outcome::Stopped);
    EXPECT_TRUE(later.get().Succeeded());
    EXPECT_TRUE(QFile::exists(folder + "1.term"));
    EXPECT_FALSE(QFile::exists(folder + "2.ran"));
    EXPECT_TRUE(QFile::exists(folder + "3.ran"));
    const std::vector<QString> mail = mailbox->WaitForMail();
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_TRUE(mail[0].startsWith("External command for 1.wav ")) << mail[0].toStdString();
    EXPECT_TRUE(mail[0].endsWith(" was stopped"));
    EXPECT_TRUE(mail[1].endsWith(" was not started")) << mail[1].toStdString();
    EXPECT_TRUE(mailbox->WaitForMail().empty()); // nothing running: no wait
}

} // namespace
