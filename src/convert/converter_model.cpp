/*
 * Keeps the converter page's list as a vector of entries, filled from single files, dropped paths
 * or recursive folder scans, with tags read by a replaceable reader chosen by type code. Tag edits
 * act on a multi-selection by mapping a TagField to its text or to a QString slot, with the track
 * number handled apart as an unsigned integer. Options are read from and written to the settings
 * store. BuildTaskList then numbers the entries, marks them queued and copies each into a task
 * with its decoder kind and output base, either beside the source or under the output folder.
 */
#include "convert/converter_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

#include "app/settings.h"
#include "decode/audio_file_types.h"
#include "decode/decoder_library.h"
#include "decode/tag_record.h"
#include "encode/dsp_option_rules.h"
#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"
#include "naming/output_paths.h"
#include "naming/path_helpers.h"
#include "naming/reserved_characters.h"

namespace vx {
namespace {

// Folders nested deeper than this are not searched.
constexpr int kMaxFolderDepth = 64;

// stat follows symbolic links, so a link to a plain file counts as one; any failure of stat gives
// false.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Type 0 is read through the WAV info block and type 1 through ID3 tags. Other types are read only
// when TypeTagsFromLibrary allows it and the program's decoding library is present; otherwise the
// song record is left as it came in.
void readTagsByType(const QString& path, int type, CSongInfo& song) {
    // A FIFO or a device would block the reader: only plain files are read.
    if (!isRegularFile(path))
        return;
    if (type == 0) {
        ReadWavInfoBlock(path, song);
    } else if (type == 1) {
        ReadId3Tags(path, song);
    } else if (TypeTagsFromLibrary(type)) {
        if (const DecoderLibrary* lib = DecoderLibrary::Program())
            ReadTagsWithLibrary(*lib, path, song);
    }
}

QString fieldText(const CSongInfo& s, TagField f) {
    switch (f) {
    case TagField::Title:
        return s.title;
    case TagField::Number:
        // A number of 0 shows as empty text, so an entry with no track number and one set to 0
        // look the same in Field.
        return s.number ? QString::number(s.number) : QString();
    case TagField::Artist:
        return s.artist;
    case TagField::Album:
        return s.album;
    case TagField::Year:
        return s.year;
    case TagField::Genre:
        return s.genre;
    case TagField::Comment:
        return s.comment;
    case TagField::Copyright:
        return s.copyright;
    case TagField::Url:
        return s.url;
    case TagField::EncodedBy:
        return s.encodedBy;
    }
    return {};
}

// Number gives null here; SetField stores the number itself and asks for a slot only for the other
// fields.
QString* fieldSlot(CSongInfo& s, TagField f) {
    switch (f) {
    case TagField::Title:
        return &s.title;
    case TagField::Artist:
        return &s.artist;
    case TagField::Album:
        return &s.album;
    case TagField::Year:
        return &s.year;
    case TagField::Genre:
        return &s.genre;
    case TagField::Comment:
        return &s.comment;
    case TagField::Copyright:
        return &s.copyright;
    case TagField::Url:
        return &s.url;
    case TagField::EncodedBy:
        return &s.encodedBy;
    case TagField::Number:
        break;
    }
    return nullptr;
}

// The source's own folder, with its file name (less extension) cleaned as output names are.
QString besideSource(const QString& source) {
    // Falling back to "_" keeps the base from being the bare folder when cleaning leaves no name.
    const QString folder = ExtractFolderPart(source, false);
    QString name = RemoveReservedCharacters(ExtractFileNamePart(source, true));
    if (name.isEmpty())
        name = QStringLiteral("_");
    return folder + name;
}

// Depth starts at 0 for the folder that was asked for, so at most 65 levels (0 to 64) are
// searched. The caption folder is this folder less the base, with leading slashes dropped and
// slashes turned into backslashes: base "/a" and folder "/a/b/c" give "/b/c", then "b/c", then
// "b\c".
void addFolder(ConverterModel& model, const QString& folder, const QString& base, int depth) {
    if (depth > kMaxFolderDepth)
        return;
    const QDir dir(folder);
    QString relative = folder.mid(base.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (const AudioFileType& t : AudioFileTypes()) {
        const QStringList files =
            dir.entryList({QStringLiteral("*") + QLatin1String(t.extension)},
                          QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : files) {
            // "*.mp3" also matches "x.MP3"; the case-insensitive filter must not add it under
            // another extension's turn.
            const QString path = dir.filePath(name);
            if (ConverterTypeCode(path) == t.type &&
                name.endsWith(QLatin1String(t.extension), Qt::CaseInsensitive))
                model.AddConverterFile(path, relative);
        }
    }
    // NoSymLinks keeps linked folders out of the recursion. Hidden lists hidden folders, but names
    // beginning with "." are still skipped below.
    const QStringList subfolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                      QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders)
        if (!sub.startsWith(QLatin1Char('.')))
            addFolder(model, dir.filePath(sub), base, depth + 1);
}

} // namespace

// The percent is clamped to 1..100, so a stored 0 reads as 1 and a stored 250 reads as 100. The
// encoder is stored as a signed value and cast back here.
ConverterOptions LoadConverterOptions(const TSettings& settings) {
    ConverterOptions o;
    o.encoder = static_cast<uint32_t>(settings.Read(codes::ConverterEncoder));
    o.subformat = settings.Read(codes::ConverterFormat);
    o.useOutputFolder = settings.Read(codes::ConverterUseOutputFolder);
    o.outputFolder = settings.Read(codes::ConverterOutputFolder);
    o.deleteSource = settings.Read(codes::ConverterDeleteSource);
    o.normalize = settings.Read(codes::ConverterNormalize);
    o.normalizePercent = std::clamp(settings.Read(codes::ConverterNormalizePercent), 1, 100);
    o.fadeIn = settings.Read(codes::ConverterFadeIn);
    o.fadeInText = settings.Read(codes::ConverterFadeInLength);
    o.fadeOut = settings.Read(codes::ConverterFadeOut);
    o.fadeOutText = settings.Read(codes::ConverterFadeOutLength);
    o.stripSilence = settings.Read(codes::ConverterStripSilence);
    return o;
}

void SaveConverterOptions(TSettings& settings, const ConverterOptions& o) {
    settings.Write(codes::ConverterEncoder, static_cast<int32_t>(o.encoder));
    settings.Write(codes::ConverterFormat, o.subformat);
    settings.Write(codes::ConverterUseOutputFolder, o.useOutputFolder);
    settings.Write(codes::ConverterOutputFolder, o.outputFolder);
    settings.Write(codes::ConverterDeleteSource, o.deleteSource);
    settings.Write(codes::ConverterNormalize, o.normalize);
    settings.Write(codes::ConverterNormalizePercent, o.normalizePercent);
    settings.Write(codes::ConverterFadeIn, o.fadeIn);
    settings.Write(codes::ConverterFadeInLength, o.fadeInText);
    settings.Write(codes::ConverterFadeOut, o.fadeOut);
    settings.Write(codes::ConverterFadeOutLength, o.fadeOutText);
    settings.Write(codes::ConverterStripSilence, o.stripSilence);
}

// Each enable mirrors its check box directly.
ConverterEnables ConverterOptionEnables(const ConverterOptions& o) {
    ConverterEnables e;
    e.percent = o.normalize;
    e.outputFolder = o.useOutputFolder;
    e.fadeInValue = o.fadeIn;
    e.fadeOutValue = o.fadeOut;
    return e;
}

// When deleteAndRename is set, the output bar shows the input passed through StripFileExtension
// plus the run's extension, because the output is moved into that name. Otherwise it shows the
// output path as given.
ConverterStatusTexts ConverterStatusBarTexts(const QString& input, const QString& output,
                                             bool deleteAndRename, const QString& runExtension,
                                             bool soundCard,
                                             const std::function<int(const QString&)>& measure,
                                             int width) {
    ConverterStatusTexts texts;
    texts.input = QStringLiteral("Input: ") + ShortenPathToWidth(measure, input, width);
    if (soundCard) {
        texts.output = QStringLiteral("Play via Soundcard");
    } else {
        const QString shown = deleteAndRename ? StripFileExtension(input) + runExtension : output;
        texts.output = QStringLiteral("Output: ") + ShortenPathToWidth(measure, shown, width);
    }
    return texts;
}

// The default reader is readTagsByType. The other constructor accepts any reader; an empty one
// makes AddConverterFile add entries without reading tags.
ConverterModel::ConverterModel() : readTags_(readTagsByType) {}

ConverterModel::ConverterModel(TagReader reader) : readTags_(std::move(reader)) {}

// A negative type code means the file is unsupported, and nothing is added. The caption joins the
// relative folder and the file name with a backslash, in the same form addFolder builds.
bool ConverterModel::AddConverterFile(const QString& path, const QString& relativeFolder) {
    const int type = ConverterTypeCode(path);
    if (type < 0)
        return false;
    ConverterEntry e;
    e.sourcePath = path;
    e.typeCode = type;
    if (readTags_)
        readTags_(path, type, e.song);
    const QString name = ExtractFileNamePart(path, false);
    e.displayName = relativeFolder.isEmpty() ? name : relativeFolder + QLatin1Char('\\') + name;
    entries_.push_back(std::move(e));
    return true;
}

void ConverterModel::AddConverterFolder(const QString& folder, const QString& base) {
    addFolder(*this, folder, base, 0);
}

// Trailing slashes are chopped but one character is always kept, so "/" stays "/". A dropped
// folder is its own base: for "/m/album/" its own files are captioned by name alone and the files
// of its subfolder "cd1" as "cd1\name".
void ConverterModel::AddDropped(const QStringList& paths) {
    for (QString path : paths) {
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        if (QFileInfo(path).isDir())
            AddConverterFolder(path, path);
        else
            AddConverterFile(path, QString());
    }
}

// Rows are sorted, duplicates are removed, and the rows are erased from the back so that each
// erasure leaves the lower indices valid. For example, {3,1,3} becomes {1,3}, and row 3 is erased
// before row 1. Out-of-range rows are ignored.
void ConverterModel::RemoveRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(entries_.size()))
            entries_.erase(entries_.begin() + *it);
}

void ConverterModel::ClearList(bool anySelected) {
    if (anySelected)
        entries_.clear();
}

// Because "to" indexes the list before the erase, moving down places the entry after its target.
// For example, with [A,B,C,D], from 0 to 2 gives [B,C,D] and then [B,C,A,D].
void ConverterModel::MoveEntry(int from, int to) {
    const int n = static_cast<int>(entries_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    ConverterEntry e = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(e));
}

// Invalid rows are dropped first; with none left, the view is empty and not grey. The shown row is
// the focused one if it is selected, else the first selected row in the given order. The view is
// grey when any selected row's text differs from the shown one.
FieldView ConverterModel::Field(TagField field, const std::vector<int>& selected,
                                int focused) const {
    const int n = static_cast<int>(entries_.size());
    std::vector<int> rows;
    for (int r : selected)
        if (r >= 0 && r < n)
            rows.push_back(r);
    if (rows.empty())
        return {};
    const int shown =
        std::find(rows.begin(), rows.end(), focused) != rows.end() ? focused : rows[0];
    FieldView view;
    view.text = fieldText(entries_[shown].song, field);
    for (int r : rows)
        if (fieldText(entries_[r].song, field) != view.text)
            view.grey = true;
    return view;
}

// The number is trimmed and parsed; a non-integer or negative value rejects the whole edit before
// any entry changes. Out-of-range rows are skipped, and the result is true even if no row was
// valid.
bool ConverterModel::SetField(TagField field, const QString& text,
                              const std::vector<int>& selected) {
    const int n = static_cast<int>(entries_.size());
    uint32_t number = 0;
    if (field == TagField::Number) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok || value < 0)
            return false;
        number = static_cast<uint32_t>(value);
    }
    for (int r : selected) {
        if (r < 0 || r >= n)
            continue;
        CSongInfo& s = entries_[r].song;
        if (field == TagField::Number)
            s.number = number;
        else
            *fieldSlot(s, field) = text;
    }
    return true;
}

void ConverterModel::SetStatus(int row, const QString& status) {
    if (row >= 0 && row < static_cast<int>(entries_.size()))
        entries_[row].status = status;
}

// Keys are assigned by BuildTaskList as row indexes at build time; after rows are removed or moved
// a key no longer equals its row, so the row is searched for.
int ConverterModel::RowOfKey(int key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].listKey == key)
            return static_cast<int>(i);
    return -1;
}

void ConverterModel::RemoveKey(int key) {
    if (const int row = RowOfKey(key); row >= 0)
        entries_.erase(entries_.begin() + row);
}

void ConverterModel::MarkAllQueued() {
    for (ConverterEntry& e : entries_)
        e.status = QLatin1String(kStatusQueued);
}

// Normalising and fades are 0 (off) unless their check box is set, and the percent is clamped
// again to 1..100. The folder gets a trailing slash so it can be joined with the caption.
TEncoderTaskList ConverterModel::BuildTaskList(const ConverterOptions& options) {
    TEncoderTaskList list;
    list.normalizePercent = options.normalize ? std::clamp(options.normalizePercent, 1, 100) : 0;
    list.fadeInTenths = options.fadeIn ? FadeTenthsFromText(options.fadeInText) : 0;
    list.fadeOutTenths = options.fadeOut ? FadeTenthsFromText(options.fadeOutText) : 0;
    list.stripSilence = options.stripSilence;
    QString folder = options.outputFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    for (size_t i = 0; i < entries_.size(); ++i) {
        ConverterEntry& e = entries_[i];
        // The key equals the entry's index at this moment, which lets per-file results be mapped
        // back to rows through RowOfKey.
        e.listKey = static_cast<int>(i);
        e.status = QLatin1String(kStatusQueued);
        TEncoderTask t;
        t.decoderKind = DecoderKindForType(e.typeCode);
        t.sourcePath = e.sourcePath;
        t.encoderIndex = options.encoder;
        t.subformatIndex = options.subformat;
        // The file-format index is always 0 for tasks built here.
        t.fileFormatIndex = 0;
        t.song = e.song;
        t.typeCode = e.typeCode;
        t.listKey = e.listKey;
        t.deleteSource = options.deleteSource;
        t.outputToFolder = options.useOutputFolder;
        // With an output folder, the caption less its extension, relative folder included, is
        // joined under that folder. Otherwise the base is the cleaned name in the source's own
        // folder.
        t.outputBase = options.useOutputFolder
                           ? JoinOutputPath(folder, StripFileExtension(e.displayName))
                           : besideSource(e.sourcePath);
        list.tasks.push_back(std::move(t));
    }
    return list;
}

} // namespace vx
