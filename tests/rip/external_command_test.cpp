#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "rip/external_command.h"
#include "support/temp_home.h"

namespace {

using namespace vx;
using namespace std::chrono_literals;

void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    job.tagMp3Product = [&](const QString& p) { tagged = p; };
    RunExternalCommand(job);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_FALSE(QFile::exists(output + ".mp3"));
    EXPECT_EQ(readAll(folder + "01. Title.mp3"), QByteArray("RIFF"));
    EXPECT_EQ(tagged, folder + "01. Title.mp3");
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
    job.reportError = [&](const QString& m) { message = m; };
    RunExternalCommand(job);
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
    std::vector<std::shared_future<void>> later;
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
    EXPECT_EQ(readAll(log), QByteArray("0\n1\n2\n"));
}

} // namespace
