#pragma once
// The completion sound of a command-line job: played on the sound device when there is
// one (nothing happens otherwise); the command waits for it before it exits.

#include <thread>

#include "rip/copy_job_core.h"

namespace vx::cli {

class CliSound : public CompletionSound {
public:
    ~CliSound() override;
    void Play(const QString& wavFile) override;

private:
    std::thread player_;
};

} // namespace vx::cli
