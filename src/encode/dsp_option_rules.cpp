/*
 * Turns the DSP dialog's check boxes into which controls are enabled, and parses and formats its
 * three text fields: normalisation percent, fade length and silence length, the last two in tenths
 * of a second. The percent and silence parsers keep the current value when the text is unusable.
 * The fade parser reads leading digits and one optional tenth, then clamps the total, so text with
 * no digits gives the minimum.
 */
#include "encode/dsp_option_rules.h"

#include <algorithm>

namespace vx {

DspEnables DspControlEnables(const DspChecks& c) {
    DspEnables e;
    e.normPercent = c.normalize && c.normalizeEnabled;
    e.fadeInValue = c.fadeIn;
    e.fadeOutValue = c.fadeOut;
    e.keepBoxes = c.stripSilence;
    // The leading and trailing values are enabled only while strip silence is checked.
    e.leadingValue = c.keepLeading && c.stripSilence;
    e.trailingValue = c.keepTrailing && c.stripSilence;
    e.whichChannel = c.channel;
    return e;
}

int NormPercentFromText(const QString& text, int current) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return current;
    return static_cast<int>(std::clamp<qlonglong>(value, kMinNormPercent, kMaxNormPercent));
}

QString FormatNormPercent(int percent) {
    return QString::number(percent);
}

int FadeTenthsFromText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // Seconds, saturating: the total is clamped anyway.
    long long seconds = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // The cap keeps seconds * 10 well within long long. Example: "12.34" gives 12 seconds and
        // tenth 3, so 123; later decimals are ignored, and "12." gives 120.
        seconds = std::min<long long>(seconds * 10 + (text[i].unicode() - u'0'), 1000000);
        ++i;
    }
    int tenth = 0;
    if (i + 1 < text.size() && text[i] == u'.' && text[i + 1] >= u'0' && text[i + 1] <= u'9')
        tenth = text[i + 1].unicode() - u'0';
    return static_cast<int>(
        std::clamp<long long>(seconds * 10 + tenth, kMinFadeTenths, kMaxFadeTenths));
}

QString FormatFadeTenths(int tenths) {
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

int FadeStepUp(int tenths) {
    return std::min(tenths + 1, kMaxFadeTenths);
}
int FadeStepDown(int tenths) {
    return std::max(tenths - 1, kMinFadeTenths);
}

int SilenceTenthsFromText(const QString& text, int current) {
    // Exactly digit, point or comma, digit: "1,5" gives 15 and "0.5" gives 5, before the range
    // check; "10.5" fails on length.
    if (text.size() != 3)
        return current;
    const QChar a = text[0], point = text[1], b = text[2];
    if (point != u'.' && point != u',')
        return current;
    if (a < u'0' || a > u'2' || b < u'0' || b > u'9')
        return current;
    const int tenths = (a.unicode() - u'0') * 10 + (b.unicode() - u'0');
    if (tenths < kMinSilenceTenths || tenths > kMaxSilenceTenths)
        return current;
    return tenths;
}

QString FormatSilenceTenths(int tenths) {
    return QString::asprintf("%0.1f", tenths * 0.1);
}

int StartupSilenceTenths(int stored) {
    return stored >= kMinSilenceTenths && stored <= kMaxSilenceTenths ? stored
                                                                      : kDefaultSilenceTenths;
}

uint8_t ChannelOptionByte(bool copy, int whichChannel) {
    // Bit 7 is the copy flag and bit 0 the channel: copying channel 1 gives 0x81.
    return static_cast<uint8_t>((copy ? 0x80 : 0) | (whichChannel & 1));
}

} // namespace vx
