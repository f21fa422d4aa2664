#include "rip/rip_options.h"

#include "app/settings.h"
#include "encode/dsp_option_rules.h"

namespace vx {

RipOptions LoadRipOptions(const TSettings& s) {
    RipOptions o;
    o.outputFolder = s.Read(codes::OutputFolder);
    o.fileTemplate = s.Read(codes::FileNameTemplate);
    o.copyMode = static_cast<CopyMode>(s.Read(codes::CopyMode));
    o.naming = LoadNamingOptions(s);
    o.accurateRip = s.Read(codes::AccurateRipVerify);
    o.accurateRipServer = s.Read(codes::AccurateRipServer);
    o.writeLog = s.Read(codes::WriteRipLog);
    o.normalize = s.Read(codes::Normalize);
    o.normalizePercent = static_cast<uint32_t>(s.Read(codes::NormalizePercent));
    o.stripSilence = s.Read(codes::StripSilence);
    o.keepLeading = s.Read(codes::SetLeadingSilence);
    o.keepTrailing = s.Read(codes::SetTrailingSilence);
    o.leadingSilence = static_cast<uint32_t>(s.Read(codes::LeadingSilence));
    o.trailingSilence = static_cast<uint32_t>(s.Read(codes::TrailingSilence));
    const int32_t channel = s.Read(codes::ChannelWord);
    o.channelIndex = channel & 0x01;
    o.copyOnlyChannel = (channel & 0x80) != 0;
    o.fadeInTenths = s.Read(codes::FadeIn)
                         ? static_cast<uint32_t>(FadeTenthsFromText(s.Read(codes::FadeInLength)))
                         : 0;
    o.fadeOutTenths = s.Read(codes::FadeOut)
                          ? static_cast<uint32_t>(FadeTenthsFromText(s.Read(codes::FadeOutLength)))
                          : 0;
    o.setTrackRange = s.Read(codes::SetTrackRange);
    o.trackStart = s.Read(codes::TrackStart);
    o.trackLength = s.Read(codes::TrackLength);
    o.runCommand = s.Read(codes::RunCommand);
    o.command = s.Read(codes::ExternalCommand);
    o.waitForCommand = s.Read(codes::WaitForCommand);
    o.deleteOutput = s.Read(codes::DeleteOutput);
    o.id3v1 = s.Read(codes::TagId3v1);
    o.id3v2 = s.Read(codes::TagId3v2);
    o.playlist = s.Read(codes::CreatePlaylist);
    o.windowsFormat = s.Read(codes::FormatPage) == 1;
    o.encoderIndex = static_cast<uint32_t>(s.Read(codes::EncoderIndex));
    o.subformatIndex = static_cast<uint32_t>(s.Read(codes::SubformatIndex));
    return o;
}

} // namespace vx
