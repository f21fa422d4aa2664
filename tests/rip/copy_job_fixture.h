#pragma once
// An extraction job over a drive's disc as the ripper sets one up: every audio track,
// named "<number>" in the options' folder, with the encoder given by its id.

#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "app/settings.h"
#include "cd/cdr.h"
#include "cd/track_list.h"
#include "encode/encoder_host.h"
#include "encode/encoder_ids.h"
#include "encode/format_selection.h"
#include "rip/copy_job.h"
#include "rip/copy_thread.h"
#include "rip/copy_thread2.h"
#include "rip/rip_setup.h"

namespace vx::test {

// Null (with a test failure) when the encoder or the set-up is refused.
inline std::unique_ptr<CopyJobCore> MakeCopyJob(CDR& drive, const CDDA_TOC& toc, RipOptions options,
                                                const QString& encoder, EncoderHost& encoders,
                                                const TSettings& settings,
                                                CopyJobObserver& observer, size_t queueBytes = 0,
                                                uint32_t tracksAtOnce = 0) {
    TrackListModel list;
    FillTrackListFromToc(toc, list);
    options.fileTemplate = "<number>";
    const auto index = ResolveEncoder(encoders, encoder);
    EXPECT_TRUE(index.has_value()) << encoder.toStdString();
    if (!index)
        return nullptr;
    options.encoderIndex = *index;
    const FileFormatInfo* format =
        PluginFileFormat(encoders, *index, int(options.subformatIndex), 0);
    RipSetup setup = BuildRipJob(list, toc, options, settings, drive.Name());
    EXPECT_EQ(setup.outcome, RipSetup::Outcome::Ready) << setup.message.toStdString();
    if (setup.outcome != RipSetup::Outcome::Ready)
        return nullptr;
    const CopyJobEnvironment env{drive,   encoders,   observer,    settings,
                                 nullptr, queueBytes, tracksAtOnce};
    const QString extension = format ? QString::fromUtf8(format->extension) : QString();
    return MakeCopyJob(std::move(setup.job), env, extension);
}

} // namespace vx::test
