#pragma once
// The completion sound of a command-line job; the command waits for it before it exits.

#include "encode/wav_completion_sound.h"

namespace vx::cli {

using CliSound = WavCompletionSound;

} // namespace vx::cli
