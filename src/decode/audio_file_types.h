#pragma once
// The audio files the program reads: their extensions, in the order of the converter's
// filter buttons, and the type code each one has.

#include <QString>
#include <QStringList>
#include <span>

namespace vx {

struct AudioFileType {
    const char* extension; // with its dot
    int type;
};
std::span<const AudioFileType> AudioFileTypes();

// Type code of a supported file (by its extension, in any case), or -1. Beyond the classic
// types: .m4a 10, .opus 11, .wv 12, read like the general decoder's other inputs.
int ConverterTypeCode(const QString& path);
// Whether the type's tags come from the decoding library's ReadID3.
bool TypeTagsFromLibrary(int typeCode);

// The extensions with their dots, in the order of the filter buttons; ".wma" only with WMA.
QStringList ConverterExtensions(bool wmaAvailable);
// "*.wav;*.mp1;…" for the folder list with every extension, or one extension.
QString ConverterNameFilter(bool wmaAvailable);
// The open dialog's filter for "all" (extension empty) or one extension button (".mp3").
QString ConverterDialogFilter(const QString& extension, bool wmaAvailable);

} // namespace vx
