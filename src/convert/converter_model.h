#pragma once
// The converter page without its widgets: the conversion list (entries holding a song
// record), the supported extensions and their type codes, adding files and folders, tag
// editing over a multi-selection, and turning the list and the options into a run.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "cd/records.h"
#include "convert/encoder_task.h"
#include "decode/audio_file_types.h"

namespace vx {

class TSettings;

inline constexpr const char* kStatusQueued = "Queued";
inline constexpr const char* kStatusProcessing = "Processing";
inline constexpr const char* kStatusError = "Error";
inline constexpr const char* kDeleteSourceCaption = "Are you sure?";
inline constexpr const char* kDeleteSourceQuestion =
    "You have \"Delete source file after successful conversion\" option turned ON. Do you "
    "really want to delete the source files after they have been converted to output format?";

enum class TagField {
    Title,
    Number,
    Artist,
    Album,
    Year,
    Genre,
    Comment,
    Copyright,
    Url,
    EncodedBy
};
inline constexpr int kTagFieldCount = 10;

// One file of the conversion list: its tags, and where it is and how it is listed.
struct ConverterEntry {
    CSongInfo song;
    QString sourcePath;
    QString displayName; // the caption: relative folder and file name
    int32_t typeCode = 0;
    int32_t listKey = 0;
    QString status;
};

// A tag field as the page shows it for a selection: the focused entry's value, grey when
// the selected entries differ.
struct FieldView {
    QString text;
    bool grey = false;
};

// The options of the page, as the settings store keeps them.
struct ConverterOptions {
    uint32_t encoder = 0;
    int subformat = 0;
    bool useOutputFolder = false;
    QString outputFolder;
    bool deleteSource = false;
    bool normalize = false;
    int normalizePercent = 100; // 1..100
    bool fadeIn = false;
    QString fadeInText = QStringLiteral("2.0");
    bool fadeOut = false;
    QString fadeOutText = QStringLiteral("2.0");
    bool stripSilence = false;
};
ConverterOptions LoadConverterOptions(const TSettings& settings);
// Writes the options back (the page does when the window closes).
void SaveConverterOptions(TSettings& settings, const ConverterOptions& options);

// Which option fields the check boxes enable.
struct ConverterEnables {
    bool percent = false;      // the percentage field and its spin button
    bool outputFolder = false; // the folder field and "Browse"
    bool fadeInValue = false;
    bool fadeOutValue = false;
};
ConverterEnables ConverterOptionEnables(const ConverterOptions& options);

// The two status bars while a file is converted: "Output: …" (or "Play via Soundcard")
// and "Input: …", paths shortened to the bars' width as measured.
struct ConverterStatusTexts {
    QString output;
    QString input;
};
ConverterStatusTexts ConverterStatusBarTexts(const QString& input, const QString& output,
                                             bool deleteAndRename, const QString& runExtension,
                                             bool soundCard,
                                             const std::function<int(const QString&)>& measure,
                                             int width);

class ConverterModel {
public:
    // Reads tags as the file's type says. The default reads MPEG and WAV files with the
    // program's own readers and the others with the program's decoding library.
    using TagReader = std::function<void(const QString& path, int typeCode, CSongInfo& song)>;
    ConverterModel();
    explicit ConverterModel(TagReader reader);

    const std::vector<ConverterEntry>& Entries() const { return entries_; }
    bool CanStart() const { return !entries_.empty(); }

    // Adds a supported file; returns false (and adds nothing) for any other.
    bool AddConverterFile(const QString& path, const QString& relativeFolder);
    // Adds the supported files of the folder, extension by extension, then the subfolders
    // whose names do not begin with "."; captions are relative to base.
    void AddConverterFolder(const QString& folder, const QString& base);
    // Dropped paths: folders and files.
    void AddDropped(const QStringList& paths);

    void RemoveRows(std::vector<int> rows);
    // Empties the list, but only when something is selected.
    void ClearList(bool anySelected);
    // Moves an entry to the place of the entry under the mouse.
    void MoveEntry(int from, int to);

    FieldView Field(TagField field, const std::vector<int>& selected, int focused) const;
    // Writes the text into every selected entry. The track number must be an integer;
    // otherwise nothing is stored and false returned.
    bool SetField(TagField field, const QString& text, const std::vector<int>& selected);

    void SetStatus(int row, const QString& status);
    // The row whose list key is key, or -1.
    int RowOfKey(int key) const;
    void RemoveKey(int key);
    // Every entry back to "Queued" (after a cancel).
    void MarkAllQueued();

    // The run for the list: every entry in order, with the page's options; the entries
    // get "Queued" and their keys.
    TEncoderTaskList BuildTaskList(const ConverterOptions& options);

private:
    TagReader readTags_;
    std::vector<ConverterEntry> entries_;
};

} // namespace vx
