/*
 * Chooses the job class from save.singleFile: one output file for all tracks (TCopyThread2), or
 * one file per track (TCopyThread).
 */
#include "rip/copy_job.h"

#include "rip/copy_thread.h"
#include "rip/copy_thread2.h"

namespace vx {

std::unique_ptr<CopyJobCore> MakeCopyJob(std::unique_ptr<RipJob> job, CopyJobEnvironment env,
                                         QString outputExtension) {
    if (job->save.singleFile)
        return std::make_unique<TCopyThread2>(std::move(job), env, std::move(outputExtension));
    return std::make_unique<TCopyThread>(std::move(job), env, std::move(outputExtension));
}

} // namespace vx
