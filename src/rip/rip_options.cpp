/*
 * Moves the ripper page's options between a RipOptions record and the settings store, one setting
 * code per field. Loading also reads keys that saving leaves alone: the AccurateRip, log,
 * damaged-track and reread settings, the format page and the encoder and subformat indexes. Fields
 * with no code, such as testAndCopy, soundCard and the encoder names, keep their defaults on load.
 * Two fields are stored differently from the record: the channel choice shares one word, and fade
 * lengths are kept as text.
 */
#include "rip/rip_options.h"

#include "app/settings.h"
#include "encode/dsp_option_rules.h"

namespace vx {

RipOptions LoadRipOptions(const TSettings& s) {
    RipOptions o;
    o.outputFolder = s.Read(codes::OutputFolder);
    o.fileTemplate = s.Read(codes::FileNameTemplate);
    // The stored integer is cast to CopyMode without a range check, so it must hold one of the
    // enum's values.
    o.copyMode = static_cast<CopyMode>(s.Read(codes::CopyMode));
    o.naming = LoadNamingOptions(s);
    o.accurateRip = s.Read(codes::AccurateRipVerify);
    o.accurateRipServer = s.Read(codes::AccurateRipServer);
    o.writeLog = s.Read(codes::WriteRipLog);
    o.keepDamaged = s.Read(codes::KeepDamagedTracks);
    o.rereads = static_cast<uint32_t>(s.Read(codes::DamagedSectorRereads));
    o.normalize = s.Read(codes::Normalize);
    o.normalizePercent = static_cast<uint32_t>(s.Read(codes::NormalizePercent));
    o.stripSilence = s.Read(codes::StripSilence);
    o.keepLeading = s.Read(codes::SetLeadingSilence);
    o.keepTrailing = s.Read(codes::SetTrailingSilence);
    o.leadingSilence = static_cast<uint32_t>(s.Read(codes::LeadingSilence));
    o.trailingSilence = static_cast<uint32_t>(s.Read(codes::TrailingSilence));
    // One word holds both channel settings: bit 0 picks the channel (0 left, 1 right) and bit 0x80
    // means copy only that channel, so 0x81 loads as right channel, copy only; other bits are
    // ignored.
    const int32_t channel = s.Read(codes::ChannelWord);
    o.channelIndex = channel & 0x01;
    o.copyOnlyChannel = (channel & 0x80) != 0;
    o.fadeIn = s.Read(codes::FadeIn);
    o.fadeOut = s.Read(codes::FadeOut);
    // Lengths are stored as text and turned into tenths here; SaveRipOptions writes them back as
    // text through FormatFadeTenths.
    o.fadeInLength = static_cast<uint32_t>(FadeTenthsFromText(s.Read(codes::FadeInLength)));
    o.fadeOutLength = static_cast<uint32_t>(FadeTenthsFromText(s.Read(codes::FadeOutLength)));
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
    // Only a stored format page of 1 counts as the Windows format; any other value reads as false.
    o.windowsFormat = s.Read(codes::FormatPage) == 1;
    o.encoderIndex = static_cast<uint32_t>(s.Read(codes::EncoderIndex));
    o.subformatIndex = static_cast<uint32_t>(s.Read(codes::SubformatIndex));
    return o;
}

void SaveRipOptions(TSettings& s, const RipOptions& o) {
    s.Write(codes::TagId3v1, o.id3v1);
    s.Write(codes::TagId3v2, o.id3v2);
    s.Write(codes::CreatePlaylist, o.playlist);
    s.Write(codes::OutputFolder, o.outputFolder);
    s.Write(codes::FileNameTemplate, o.fileTemplate);
    s.Write(codes::CopyMode, static_cast<int>(o.copyMode));
    s.Write(codes::Normalize, o.normalize);
    s.Write(codes::NormalizePercent, static_cast<int>(o.normalizePercent));
    s.Write(codes::FadeIn, o.fadeIn);
    // The length is saved even while its fade is off, so turning the fade back on finds the old
    // length.
    s.Write(codes::FadeInLength, FormatFadeTenths(static_cast<int>(o.fadeInLength)));
    s.Write(codes::FadeOut, o.fadeOut);
    s.Write(codes::FadeOutLength, FormatFadeTenths(static_cast<int>(o.fadeOutLength)));
    s.Write(codes::StripSilence, o.stripSilence);
    s.Write(codes::SetLeadingSilence, o.keepLeading);
    s.Write(codes::SetTrailingSilence, o.keepTrailing);
    s.Write(codes::LeadingSilence, static_cast<int>(o.leadingSilence));
    s.Write(codes::TrailingSilence, static_cast<int>(o.trailingSilence));
    // The channel index and copy-only flag are written as one word through ChannelOptionByte,
    // which LoadRipOptions splits by bit 0 and bit 0x80.
    s.Write(codes::ChannelWord,
            static_cast<int>(ChannelOptionByte(o.copyOnlyChannel, int(o.channelIndex))));
    s.Write(codes::SetTrackRange, o.setTrackRange);
    s.Write(codes::TrackStart, o.trackStart);
    s.Write(codes::TrackLength, o.trackLength);
    s.Write(codes::RunCommand, o.runCommand);
    s.Write(codes::ExternalCommand, o.command);
    s.Write(codes::WaitForCommand, o.waitForCommand);
    s.Write(codes::DeleteOutput, o.deleteOutput);
}

} // namespace vx
