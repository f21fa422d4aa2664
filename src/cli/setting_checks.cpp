/*
 * Validates setting values before they are stored. Rows are recognised by the address of the code
 * object they refer to. Time texts must be mm:ss.ff, and fade lengths must fall within the fader's
 * range of tenths. Encoder and format indexes are checked against the plug-ins loaded at call
 * time, and a format index against the encoder currently saved in the settings. An empty result
 * means the value is accepted.
 */
#include "cli/setting_checks.h"

#include <QRegularExpression>
#include <cstring>

#include "app/settings.h"
#include "encode/dsp_option_rules.h"
#include "encode/encoder_host.h"
#include "encode/format_selection.h"

namespace vx::cli {
namespace {

bool is(const ValueCodeInfo& row, const TextCode& code) {
    return row.handle == &code;
}
bool is(const ValueCodeInfo& row, const IntCode& code) {
    return row.handle == &code;
}

// "mm:ss.ff" as the ripper page shows it: seconds below 60, frames below 75.
QString checkMsf(const QString& text, bool mayBeZero) {
    // Minutes may have one or two digits, so "5:07.30" and "05:07.30" both pass, while seconds of
    // 60 or frames of 75 fail.
    static const QRegularExpression shape(QStringLiteral(R"(^(\d{1,2}):(\d{2})\.(\d{2})$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch() || m.captured(2).toInt() >= 60 || m.captured(3).toInt() >= 75)
        return QStringLiteral("'%1' is not a time as mm:ss.ff (seconds 00-59, frames 00-74)")
            .arg(text);
    if (!mayBeZero && text == QLatin1String("00:00.00"))
        return QStringLiteral("the track length cannot be 00:00.00");
    return {};
}

// Seconds with at most one decimal, as the fader counts tenths.
QString checkFadeLength(const QString& text) {
    static const QRegularExpression shape(QStringLiteral(R"(^\d{1,3}(\.\d)?$)"));
    if (shape.match(text).hasMatch()) {
        // "1.3" times ten is not exactly 13 in floating point, so rounding is needed to get 13
        // tenths.
        const int tenths = qRound(text.toDouble() * 10);
        if (tenths >= kMinFadeTenths && tenths <= kMaxFadeTenths)
            return {};
    }
    return QStringLiteral("'%1' is not a fade length from %2 to %3 seconds (one decimal at most)")
        .arg(text, FormatFadeTenths(kMinFadeTenths), FormatFadeTenths(kMaxFadeTenths));
}

QString checkIndex(int value, int count, const char* what) {
    if (value >= 0 && value < count)
        return {};
    // An empty list gets its own message, since "0 to -1" would make no sense.
    if (count == 0)
        return QStringLiteral("there are no %1 to choose from").arg(QLatin1String(what));
    return QStringLiteral("'%1' is not one of the %2 (0 to %3; see 'vexcord-cli encoders')")
        .arg(value)
        .arg(QLatin1String(what))
        .arg(count - 1);
}

} // namespace

QString CheckTextSetting(const ValueCodeInfo& row, const QString& text) {
    if (is(row, codes::TrackStart))
        return checkMsf(text, true);
    if (is(row, codes::TrackLength))
        return checkMsf(text, false);
    for (const TextCode* fade : {&codes::FadeInLength, &codes::FadeOutLength,
                                 &codes::ConverterFadeInLength, &codes::ConverterFadeOutLength})
        if (is(row, *fade))
            return checkFadeLength(text);
    return {};
}

QString CheckIntSetting(const ValueCodeInfo& row, int value, const TSettings& settings) {
    // Only these four codes are checked here; every other integer setting passes.
    const bool encoder = is(row, codes::EncoderIndex) || is(row, codes::ConverterEncoder);
    const bool format = is(row, codes::SubformatIndex) || is(row, codes::ConverterFormat);
    if (!encoder && !format)
        return {};
    EncoderHost host;
    host.LoadEncoderPlugins();
    const int encoders = static_cast<int>(EncoderNames(host).size());
    if (encoder)
        return checkIndex(value, encoders, "encoders");
    // The main subformat is checked against the main encoder, and the converter's format against
    // the converter's encoder.
    const int chosen = settings.Read(is(row, codes::SubformatIndex) ? codes::EncoderIndex
                                                                    : codes::ConverterEncoder);
    // An encoder index that no longer exists leaves no format list to check against, so the
    // encoder must be set first.
    if (chosen >= encoders)
        return QStringLiteral("the chosen encoder %1 does not exist; set it first").arg(chosen);
    return checkIndex(value,
                      static_cast<int>(SubformatNames(host, static_cast<uint32_t>(chosen)).size()),
                      "formats of the chosen encoder");
}

} // namespace vx::cli
