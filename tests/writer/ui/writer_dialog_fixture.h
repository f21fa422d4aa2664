#pragma once
// Virtual recorders in a folder of each test's own, discs recorded on them with the real
// recording job, and a transport in front of the recorder that notes every BLANK and can
// hold the commands of one opcode until the test lets them go (a drive slow to answer).

#include <QFile>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>

#include "cd/device_table.h"
#include "platform/mmc_opcodes.h"
#include "support/temp_home.h"

namespace vx::test {

class WatchedTransport : public ScsiTransport {
public:
    explicit WatchedTransport(std::unique_ptr<ScsiTransport> inner) : inner_(std::move(inner)) {}

    ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                       uint8_t* buffer, size_t length, unsigned timeoutMs) override {
        if (cdbLength > 1) {
            std::unique_lock lock(mutex_);
            if (cdb[0] == mmc::kBlank)
                blankTypes_.push_back(cdb[1] & 0x07);
            if (held_ && cdb[0] == *held_) {
                waiting_ = true;
                changed_.wait(lock, [&] { return !held_ || cdb[0] != *held_; });
                waiting_ = false;
            }
        }
        return inner_->Execute(cdb, cdbLength, direction, buffer, length, timeoutMs);
    }
    const std::string& Name() const override { return inner_->Name(); }
    bool IsVirtual() const override { return inner_->IsVirtual(); }

    // Commands of this opcode wait until Release.
    void Hold(uint8_t opcode) {
        std::lock_guard lock(mutex_);
        held_ = opcode;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_.reset();
        changed_.notify_all();
    }
    // A held command is waiting.
    bool Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    // The BLANK types sent: 0 full, 1 minimal.
    std::vector<int> BlankTypes() {
        std::lock_guard lock(mutex_);
        return blankTypes_;
    }

private:
    std::unique_ptr<ScsiTransport> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<uint8_t> held_;
    bool waiting_ = false;
    std::vector<int> blankTypes_;
};

class RecorderFolder : public ::testing::Test {
protected:
    void SetUp() override { dir = MakeTempFolder("recorder"); }

    QString name(const QString& options) const {
        return QStringLiteral("virtual:") + dir + QStringLiteral("disc?") + options;
    }
    QString cue() const { return dir + QStringLiteral("disc.cue"); }

    // The recorder as the device table opens it.
    std::unique_ptr<CDevice> open(const QString& options) {
        std::string error;
        auto d = OpenRecorder(name(options).toStdString(), {}, &error);
        EXPECT_TRUE(d) << error;
        return d;
    }

    // The recorder behind a WatchedTransport (kept in watched).
    std::unique_ptr<CDevice> openWatched(const QString& options);

    // Records 5 s and 4 s of tone (375 and 300 blocks): the disc is closed afterwards.
    void burn(const QString& options);

    QString dir;
    WatchedTransport* watched = nullptr;
};

} // namespace vx::test
