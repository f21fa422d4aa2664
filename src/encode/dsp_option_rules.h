#pragma once
// The rules of the DSP option controls ("Advanced" tab of the ripper page), as pure
// functions: the page calls them on clicks and when a field is left.

#include <QString>
#include <cstdint>

namespace vx {

// Normalise percentage, 1..100.
inline constexpr int kMinNormPercent = 1;
inline constexpr int kMaxNormPercent = 100;
// Fades in tenths of a second, shown "s.t".
inline constexpr int kMinFadeTenths = 1;
inline constexpr int kMaxFadeTenths = 600;
// Leading and trailing silence in tenths of a second, shown "%0.1f".
inline constexpr int kMinSilenceTenths = 1;
inline constexpr int kMaxSilenceTenths = 20;
inline constexpr int kDefaultSilenceTenths = 5;

// The check boxes of the group and whether the normalise box itself is enabled (it is not
// in the on-the-fly single-file copy mode).
struct DspChecks {
    bool normalize = false;
    bool normalizeEnabled = true;
    bool fadeIn = false;
    bool fadeOut = false;
    bool stripSilence = false;
    bool keepLeading = false;
    bool keepTrailing = false;
    bool channel = false;
};

// Which dependent controls are enabled. Disabling never clears a check box.
struct DspEnables {
    bool normPercent = false;   // NormPercent and UDNormalize
    bool fadeInValue = false;   // FadeInValue and its two step buttons
    bool fadeOutValue = false;  // FadeOutValue and its two step buttons
    bool keepBoxes = false;     // KeepLeading and KeepTrailing
    bool leadingValue = false;  // LeadingSilence and UDLeading
    bool trailingValue = false; // TrailingSilence and UDTrailing
    bool whichChannel = false;  // WhichChannel
};

DspEnables DspControlEnables(const DspChecks& checks);

// The percentage field when it is left: a whole number is held within 1..100; any other
// text leaves the current position. Returns the new position.
int NormPercentFromText(const QString& text, int current);
// "%i"
QString FormatNormPercent(int percent);

// The fade field when it is left: seconds, a point and the tenth ("2.5"), held within
// 1..600 tenths. Digits after the first behind the point are ignored; text that does not
// start with a number counts as 0.
int FadeTenthsFromText(const QString& text);
// "%u.%u": seconds and tenth.
QString FormatFadeTenths(int tenths);
int FadeStepUp(int tenths);
int FadeStepDown(int tenths);

// The silence field when it is left: exactly digit, point (or comma), digit, from "0.1" to
// "2.0"; anything else leaves the current position. Returns the new position in tenths.
int SilenceTenthsFromText(const QString& text, int current);
// Spin position shown "%0.1f" seconds.
QString FormatSilenceTenths(int tenths);
// A stored position outside 1..20 becomes 5.
int StartupSilenceTenths(int stored);

// The job record's channel byte: bit 7 copy on, bit 0 the channel (0 left, 1 right).
uint8_t ChannelOptionByte(bool copy, int whichChannel);
inline bool ChannelCopyOn(uint8_t option) {
    return (option & 0x80) != 0;
}
inline int ChannelChoice(uint8_t option) {
    return option & 1;
}

} // namespace vx
