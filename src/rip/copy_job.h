#pragma once
// The extraction job a rip asks for: every track into a file of its own (TCopyThread), or
// every track into one file (TCopyThread2), as the job's options say.

#include <memory>

#include "rip/copy_job_core.h"

namespace vx {

std::unique_ptr<CopyJobCore> MakeCopyJob(std::unique_ptr<RipJob> job, CopyJobEnvironment env,
                                         QString outputExtension);

} // namespace vx
