#pragma once
// The choice of output format as the ripper and converter pages hold it, without the
// windows: the encoder, subformat and file-format lists, which options the chosen format
// allows, the saved indices and the encoder selection a job is built from.

#include <QString>
#include <QStringList>

#include "encode/encoder_host.h"

namespace vx {

class SystemCodecs;
class TSettings;

inline constexpr const char* kSoundCardEncoderName = "-> Play via Soundcard";
inline constexpr const char* kNoAcmFormatText = "<no format selected>";

enum class FormatTab { Integrated = 0, System = 1 };

// What a job encodes with: a plug-in (format index always 0) or kAcmEncoderIndex.
struct EncoderSelection {
    uint32_t plugin = 0;
    int format = 0;
    int subformat = 0;
    int fileFormat = 0;
};

// The tagging check boxes for the current file format.
struct TagOptions {
    bool enabled = false; // both boxes enabled
    QString v1Caption;    // "Enable ID3 V1", or "Enable ID3" when there is one box only
    bool v2Visible = false;
};

// Lists read from the plug-ins' descriptions.
QStringList EncoderNames(const EncoderHost& host);
QStringList SubformatNames(const EncoderHost& host, uint32_t encoder);
QStringList FileFormatExtensions(const EncoderHost& host, uint32_t encoder, int subformat);
// The plug-in's file format record, or null.
const FileFormatInfo* PluginFileFormat(const EncoderHost& host, uint32_t encoder, int subformat,
                                       int fileFormat);
bool IsSoundCardEncoder(const EncoderHost& host, uint32_t encoder);
// The files an encoder writes for one output besides (or instead of) base + extension, as
// suffixes of base: the dual mono plug-in's ".L.wav" and ".R.wav".
QStringList CompanionSuffixes(const EncoderHost& host, uint32_t encoder);

// The rule for the tagging boxes: a file format without the tagging flag (or none at all)
// disables both; ".mp3" offers V1 and V2; anything else one box "Enable ID3".
TagOptions TagOptionsFor(const FileFormatInfo* fileFormat);

// Normalising is impossible in copy mode 1 (on-the-fly single file output).
bool NormalizeAllowed(int copyMode);

// The ripper page's "Output Format" group.
class RipperFormatSelection {
public:
    RipperFormatSelection(const EncoderHost& host, const SystemCodecs* codecs)
        : host_(host), codecs_(codecs) {}

    // Start-up: the saved "b1a", "b1b" and "b4a", each ignored when out of range.
    void Restore(const TSettings& settings);
    // Window closing: "b1a", "b1b", "b4a".
    void Save(TSettings& settings) const;

    void SelectEncoder(int item);   // DriverChange: subformat and file format back to 0
    void SelectSubformat(int item); // SubformatChange: file format back to 0
    void SelectFileFormat(int item);
    void SelectTab(FormatTab tab);

    int Encoder() const { return encoder_; }
    int Subformat() const { return subformat_; }
    int FileFormat() const { return fileFormat_; }
    FormatTab Tab() const { return tab_; }

    // Runs the plug-in's settings keeping the subformat index; false is fatal (the caller
    // shows kFatalReinitText and ends the program).
    bool Configure(EncoderHost& host);

    // The file format the current choice writes (the system codec's on that tab).
    FileFormatInfo CurrentFileFormat(bool* exists) const;
    TagOptions Tagging() const;
    bool ConfigureEnabled() const;
    // The extract command: always on the integrated tab; on the system tab only when a
    // format is chosen.
    bool ExtractEnabled() const;
    // Output folder, file name, preview and external-command controls: off for the
    // sound-card encoder on the integrated tab.
    bool OutputControlsEnabled() const;
    // The system codec's tag and format names, or kNoAcmFormatText for both.
    QString AcmTagLabel() const;
    QString AcmFormatLabel() const;

    // Nothing to encode with when no plug-in loaded on the integrated tab.
    bool HasSelection() const;
    EncoderSelection Selection() const;

private:
    const EncoderHost& host_;
    const SystemCodecs* codecs_;
    int encoder_ = 0;
    int subformat_ = 0;
    int fileFormat_ = 0;
    FormatTab tab_ = FormatTab::Integrated;
};

// The converter page's encoder and subformat; its file format is always the first.
class ConverterFormatSelection {
public:
    explicit ConverterFormatSelection(const EncoderHost& host) : host_(host) {}
    void Restore(const TSettings& settings); // "b1c", "b1d"
    void Save(TSettings& settings) const;
    void SelectEncoder(int item);
    void SelectSubformat(int item);
    bool Configure(EncoderHost& host);
    int Encoder() const { return encoder_; }
    int Subformat() const { return subformat_; }
    // The output folder controls: off for the sound-card encoder.
    bool OutputFolderEnabled() const;
    // The extension of the first file format: the converter's output extension.
    QString OutputExtension() const;
    bool HasSelection() const;
    EncoderSelection Selection() const;

private:
    const EncoderHost& host_;
    int encoder_ = 0;
    int subformat_ = 0;
};

} // namespace vx
