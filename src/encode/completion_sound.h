#pragma once
// Where a finished job (a rip, a conversion run) plays its completion sound. Tests and
// machines without sound use a null player; the command line waits for the sound before
// it exits.

#include <QString>

namespace vx {

class CompletionSound {
public:
    virtual ~CompletionSound() = default;
    virtual void Play(const QString& wavFile) = 0;
};

} // namespace vx
