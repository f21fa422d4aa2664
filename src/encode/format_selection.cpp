/*
 * Reads the encoder, subformat and file-format lists from the plug-ins' descriptions through
 * bounds-checked lookups, and holds the ripper and converter pages' chosen indices. Choosing a
 * higher-level item resets the items below it: a new encoder sets subformat (and, on the ripper
 * page, file format) back to 0. Restore checks saved indices against the current lists before
 * applying them. Configure runs a plug-in's settings and then re-applies the subformat if it is
 * still offered. Selection builds the EncoderSelection a job uses; on the ripper's system tab it
 * names kAcmEncoderIndex, and the file format comes from SystemCodecs.
 */
#include "encode/format_selection.h"

#include <cstring>

#include "app/settings.h"
#include "encode/encoder_ids.h"
#include "encode/system_codecs.h"

namespace vx {
namespace {

// strnlen caps the read at ACD_TEXT_SIZE bytes, so a field that fills its array without a
// terminator is not read past its end.
QString text(const char* field) {
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, ACD_TEXT_SIZE)));
}

// Every list lookup goes through this function. It returns null for an out-of-range encoder, a
// negative or too-large subformat, or a plug-in without info or format, and callers treat null as
// "nothing there".
const SubformatInfo* subformatInfo(const EncoderHost& host, uint32_t encoder, int subformat) {
    if (encoder >= host.Table().size() || subformat < 0)
        return nullptr;
    const EncoderInfo* info = host.Table()[encoder].info;
    if (!info || !info->format || static_cast<uint32_t>(subformat) >= info->format->subformatCount)
        return nullptr;
    return &info->format->subformats[subformat];
}

int count(const QStringList& list) {
    return static_cast<int>(list.size());
}

// Runs the encoder's own settings; the subformat stays chosen when the encoder still offers
// it afterwards.
template <typename Selection>
bool configureKeepingSubformat(Selection& selection, EncoderHost& host, int encoder,
                               int subformat) {
    // An encoder without a settings dialog changes nothing, and that counts as success.
    const uint32_t index = static_cast<uint32_t>(encoder);
    if (!host.HasConfigure(index))
        return true;
    if (!host.ConfigureEncoder(index))
        return false;
    // SelectEncoder resets the subformat to 0. The old index is then restored only if the plug-in
    // still lists that many subformats: an old 3 with only 2 listed leaves it at 0.
    selection.SelectEncoder(encoder);
    if (subformat < count(SubformatNames(host, index)))
        selection.SelectSubformat(subformat);
    return true;
}

} // namespace

QStringList EncoderNames(const EncoderHost& host) {
    QStringList names;
    for (uint32_t i = 0; i < host.Table().size(); ++i)
        names << host.EncoderName(i);
    return names;
}

QStringList SubformatNames(const EncoderHost& host, uint32_t encoder) {
    QStringList names;
    // The loop stops at the first index subformatInfo rejects. It therefore yields exactly
    // subformatCount names, or none for a bad encoder.
    for (int i = 0; const SubformatInfo* s = subformatInfo(host, encoder, i); ++i)
        names << text(s->name);
    return names;
}

QStringList FileFormatExtensions(const EncoderHost& host, uint32_t encoder, int subformat) {
    QStringList list;
    if (const SubformatInfo* s = subformatInfo(host, encoder, subformat))
        for (uint32_t i = 0; i < s->fileFormatCount; ++i)
            list << text(s->fileFormats[i].extension);
    return list;
}

const FileFormatInfo* PluginFileFormat(const EncoderHost& host, uint32_t encoder, int subformat,
                                       int fileFormat) {
    const SubformatInfo* s = subformatInfo(host, encoder, subformat);
    if (!s || fileFormat < 0 || static_cast<uint32_t>(fileFormat) >= s->fileFormatCount)
        return nullptr;
    return &s->fileFormats[fileFormat];
}

bool IsSoundCardEncoder(const EncoderHost& host, uint32_t encoder) {
    return encoder < host.Table().size() &&
           host.EncoderName(encoder) == QLatin1String(kSoundCardEncoderName);
}

QStringList CompanionSuffixes(const EncoderHost& host, uint32_t encoder) {
    // The dual-mono plug-in is recognised by its file name's short id, not by its display name.
    if (encoder < host.LoadedNames().size() &&
        EncoderShortId(host.LoadedNames()[encoder]) == QLatin1String("dualmono"))
        return {QStringLiteral(".L.wav"), QStringLiteral(".R.wav")};
    return {};
}

TagOptions TagOptionsFor(const FileFormatInfo* fileFormat) {
    TagOptions o;
    o.v1Caption = QStringLiteral("Enable ID3 V1");
    o.v2Visible = true;
    // With no tagging, the defaults are returned: both boxes disabled, with the V1 caption and V2
    // shown.
    if (!fileFormat || !fileFormat->tagging)
        return o;
    o.enabled = true;
    // The comparison is exact and case-sensitive, so an extension ".MP3" would get the single
    // "Enable ID3" box.
    if (std::strcmp(fileFormat->extension, ".mp3") != 0) {
        o.v1Caption = QStringLiteral("Enable ID3");
        o.v2Visible = false;
    }
    return o;
}

bool NormalizeAllowed(int copyMode) {
    return copyMode != 1;
}

void RipperFormatSelection::Restore(const TSettings& settings) {
    // Selecting encoder 0 first means an out-of-range saved encoder leaves encoder 0 with
    // subformat and file format 0. The saved file format is not read back.
    SelectEncoder(0);
    const int encoder = settings.Read(codes::EncoderIndex);
    if (encoder < count(EncoderNames(host_))) {
        SelectEncoder(encoder);
        const int subformat = settings.Read(codes::SubformatIndex);
        if (subformat < count(SubformatNames(host_, static_cast<uint32_t>(encoder_))))
            SelectSubformat(subformat);
    }
    const int tab = settings.Read(codes::FormatPage);
    // Any stored value other than 1 falls back to the integrated tab.
    tab_ = tab == 1 ? FormatTab::System : FormatTab::Integrated;
}

void RipperFormatSelection::Save(TSettings& settings) const {
    settings.Write(codes::EncoderIndex, encoder_);
    settings.Write(codes::SubformatIndex, subformat_);
    // The tab is stored as its enum value, 0 or 1, which is what Restore compares against.
    settings.Write(codes::FormatPage, static_cast<int>(tab_));
}

void RipperFormatSelection::SelectEncoder(int item) {
    encoder_ = item;
    subformat_ = 0;
    fileFormat_ = 0;
}

void RipperFormatSelection::SelectSubformat(int item) {
    subformat_ = item;
    fileFormat_ = 0;
}

void RipperFormatSelection::SelectFileFormat(int item) {
    fileFormat_ = item;
}

void RipperFormatSelection::SelectTab(FormatTab tab) {
    tab_ = tab;
}

bool RipperFormatSelection::Configure(EncoderHost& host) {
    return configureKeepingSubformat(*this, host, encoder_, subformat_);
}

FileFormatInfo RipperFormatSelection::CurrentFileFormat(bool* exists) const {
    // The value-initialised record is returned zeroed when nothing is found. The exists pointer
    // may be null.
    FileFormatInfo info{};
    bool found = false;
    if (tab_ == FormatTab::System) {
        // The system tab yields a format only when codecs are present and one is chosen.
        if (codecs_ && codecs_->IsAcmFormatChosen()) {
            info = codecs_->GetAcmFileFormat(nullptr);
            found = true;
        }
    } else if (const FileFormatInfo* f = PluginFileFormat(host_, static_cast<uint32_t>(encoder_),
                                                          subformat_, fileFormat_)) {
        info = *f;
        found = true;
    }
    if (exists)
        *exists = found;
    return info;
}

TagOptions RipperFormatSelection::Tagging() const {
    bool exists = false;
    const FileFormatInfo info = CurrentFileFormat(&exists);
    // The copy's address is passed only when a format was found, so a missing format disables
    // tagging.
    return TagOptionsFor(exists ? &info : nullptr);
}

bool RipperFormatSelection::ConfigureEnabled() const {
    return host_.HasConfigure(static_cast<uint32_t>(encoder_));
}

bool RipperFormatSelection::ExtractEnabled() const {
    if (tab_ == FormatTab::System)
        return codecs_ && codecs_->IsAcmFormatChosen();
    return true;
}

bool RipperFormatSelection::OutputControlsEnabled() const {
    return tab_ == FormatTab::System || !IsSoundCardEncoder(host_, static_cast<uint32_t>(encoder_));
}

QString RipperFormatSelection::AcmTagLabel() const {
    QString tag, format;
    if (codecs_ && codecs_->GetAcmFormatNames(&tag, &format))
        return tag;
    return QString::fromLatin1(kNoAcmFormatText);
}

QString RipperFormatSelection::AcmFormatLabel() const {
    QString tag, format;
    if (codecs_ && codecs_->GetAcmFormatNames(&tag, &format))
        return format;
    return QString::fromLatin1(kNoAcmFormatText);
}

bool RipperFormatSelection::HasSelection() const {
    if (tab_ == FormatTab::System)
        return codecs_ && codecs_->IsAcmFormatChosen();
    // The record pointer converts to bool, so a null record means there is no selection.
    return PluginFileFormat(host_, static_cast<uint32_t>(encoder_), subformat_, fileFormat_);
}

EncoderSelection RipperFormatSelection::Selection() const {
    // On the system tab only the plugin field carries meaning. On the integrated tab the format
    // field is always 0.
    if (tab_ == FormatTab::System)
        return {kAcmEncoderIndex, 0, 0, 0};
    return {static_cast<uint32_t>(encoder_), 0, subformat_, fileFormat_};
}

void ConverterFormatSelection::Restore(const TSettings& settings) {
    SelectEncoder(0);
    // Same range checks as the ripper's Restore, using the converter's own keys and without a tab.
    const int encoder = settings.Read(codes::ConverterEncoder);
    if (encoder < count(EncoderNames(host_))) {
        SelectEncoder(encoder);
        const int subformat = settings.Read(codes::ConverterFormat);
        if (subformat < count(SubformatNames(host_, static_cast<uint32_t>(encoder_))))
            SelectSubformat(subformat);
    }
}

void ConverterFormatSelection::Save(TSettings& settings) const {
    settings.Write(codes::ConverterEncoder, encoder_);
    settings.Write(codes::ConverterFormat, subformat_);
}

void ConverterFormatSelection::SelectEncoder(int item) {
    encoder_ = item;
    subformat_ = 0;
}

void ConverterFormatSelection::SelectSubformat(int item) {
    subformat_ = item;
}

bool ConverterFormatSelection::Configure(EncoderHost& host) {
    return configureKeepingSubformat(*this, host, encoder_, subformat_);
}

bool ConverterFormatSelection::OutputFolderEnabled() const {
    return !IsSoundCardEncoder(host_, static_cast<uint32_t>(encoder_));
}

QString ConverterFormatSelection::OutputExtension() const {
    // The converter always uses file format 0 of the chosen subformat.
    const FileFormatInfo* f =
        PluginFileFormat(host_, static_cast<uint32_t>(encoder_), subformat_, 0);
    return f ? text(f->extension) : QString();
}

bool ConverterFormatSelection::HasSelection() const {
    return PluginFileFormat(host_, static_cast<uint32_t>(encoder_), subformat_, 0);
}

EncoderSelection ConverterFormatSelection::Selection() const {
    return {static_cast<uint32_t>(encoder_), 0, subformat_, 0};
}

} // namespace vx
