#pragma once
// The ripper page's option controls as one record: what the rip command reads besides the
// track list. The page fills it from its controls, the command line from the settings
// store and its flags.

#include <QString>

#include "naming/output_paths.h"
#include "naming/reserved_characters.h"

namespace vx {

class TSettings;

struct RipOptions {
    QString outputFolder;
    QString fileTemplate;
    CopyMode copyMode = CopyMode::OnTheFly;
    NamingOptions naming;

    bool normalize = false;
    uint32_t normalizePercent = 100;
    bool stripSilence = false;
    bool keepLeading = false;
    bool keepTrailing = false;
    uint32_t leadingSilence = 5; // tenths of a second, 1-20
    uint32_t trailingSilence = 5;
    uint32_t channelIndex = 0; // 0 left, 1 right
    bool copyOnlyChannel = false;
    // The fades: on or off, and the length (tenths of a second), kept while a fade is off.
    bool fadeIn = false;
    bool fadeOut = false;
    uint32_t fadeInLength = 20;
    uint32_t fadeOutLength = 20;
    // What the rip takes: the length of a fade that is on, else 0.
    uint32_t FadeInTenths() const { return fadeIn ? fadeInLength : 0; }
    uint32_t FadeOutTenths() const { return fadeOut ? fadeOutLength : 0; }
    bool testAndCopy = false;  // for one run only; not stored
    bool accurateRip = false;  // d02 (LoadRipOptions reads it; off for records made by hand)
    QString accurateRipServer; // d01, host[:port]
    bool writeLog = false;     // d03
    // Read modes 2-4: keep a track with sectors given up on (d04), and the reads a sector
    // gets first (d05).
    bool keepDamaged = false;
    uint32_t rereads = 20;

    bool setTrackRange = false;
    QString trackStart = QStringLiteral("00:00.00");
    QString trackLength = QStringLiteral("01:00.00");

    bool runCommand = false;
    QString command;
    bool waitForCommand = false;
    bool deleteOutput = false;

    bool id3v1 = true;
    bool id3v2 = true;
    bool playlist = false;

    bool windowsFormat = false;
    bool soundCard = false;
    uint32_t encoderIndex = 0;
    uint32_t subformatIndex = 0;
    QString encoderName;
    QString subformatName;
    QString fileFormatName;
};

// The saved state of the ripper page's controls.
RipOptions LoadRipOptions(const TSettings& settings);
// Stores what the page's option controls show (not the encoder, which its format selection
// keeps, nor what the settings dialog or the command line alone set).
void SaveRipOptions(TSettings& settings, const RipOptions& options);

} // namespace vx
