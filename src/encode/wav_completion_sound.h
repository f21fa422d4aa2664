#pragma once
// The completion sound of a job, a WAV file played on the sound device when there is one
// (nothing happens otherwise) on a thread of its own; the owner waits for it when it goes.

#include <thread>

#include "encode/completion_sound.h"

namespace vx {

class WavCompletionSound : public CompletionSound {
public:
    ~WavCompletionSound() override;
    void Play(const QString& wavFile) override;

private:
    std::thread player_;
};

} // namespace vx
