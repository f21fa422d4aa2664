/*
 * Opens one file for a recording and checks it before it is queued. Only plain files are accepted,
 * and their audio must be 16-bit stereo 44.1 kHz PCM of at least one whole block. Each refusal
 * returns an AddedFile with only a message. A success carries the task with its CD-Text tags, plus
 * a warning when the track is under 300 blocks.
 */
#include "writer/recording_task.h"

#include <sys/stat.h>

#include <QFile>

#include "decode/audio_file_types.h"
#include "decode/decoder_library.h"
#include "decode/mp3_reader.h"
#include "decode/tag_record.h"
#include "metadata/id3_tags.h"
#include "metadata/wav_info_block.h"
#include "naming/path_helpers.h"

namespace vx {
namespace {

// A null format, or one of fewer than 16 bytes, is refused before its fields are compared.
bool isStandardFormat(const tWAVEFORMATEX* f, int length) {
    return f && length >= 16 && f->wFormatTag == kWaveFormatPcm && f->nChannels == 2 &&
           f->nSamplesPerSec == 44100 && f->wBitsPerSample == 16;
}

QString quoted(const QString& path) {
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Type 1 gets ID3 tags. Other types get library tags only when DecoderLibrary::Program() returns a
// library. The WAV INFO block is read afterwards for every type.
void readTags(const QString& path, int type, CSongInfo& song) {
    if (type == 1)
        ReadId3Tags(path, song);
    else if (TypeTagsFromLibrary(type))
        if (const DecoderLibrary* lib = DecoderLibrary::Program())
            ReadTagsWithLibrary(*lib, path, song);
    ReadWavInfoBlock(path, song);
}

} // namespace

// Minutes, seconds and frames at 75 blocks a second: 1000 blocks gives 00:13.25.
QString BlocksLengthText(uint32_t blocks) {
    return QString::asprintf("%02u:%02u.%02u", blocks / 4500, (blocks % 4500) / 75, blocks % 75);
}

AddedFile OpenRecordingTask(const QString& path) {
    AddedFile added;
    const int type = ConverterTypeCode(path);
    const QByteArray name = QFile::encodeName(path);
    RecordingTask task;
    task.path = path;
    // A FIFO or a device would block the reader for ever: only plain files are read.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        added.message = quoted(path) + QStringLiteral(" is not a plain file.");
        return added;
    }
    try {
        // Type 0 is read as a wave file and positive types through a decoding reader of the type's
        // kind; negative types are refused.
        if (type == 0) {
            task.reader = std::make_unique<CDWCWaveReader>(name.constData());
            // A header that promises more data than the file holds would end the track
            // early in the middle of a recording.
            if (task.reader->IsTruncated()) {
                added.message =
                    quoted(path) + QStringLiteral(" is cut short: its data ends before the "
                                                  "length its header gives.");
                return added;
            }
        } else if (type > 0) {
            task.reader = std::make_unique<CMP3Reader>(name.constData(), DecoderKindForType(type));
        } else {
            added.message = quoted(path) + QStringLiteral(" is not a wave file.");
            return added;
        }
        tWAVEFORMATEX* format = nullptr;
        const int length = task.reader->GetWaveFormat(format);
        if (!isStandardFormat(format, length)) {
            added.message =
                quoted(path) +
                QStringLiteral(" is not in \"Standard / 16-bit Stereo 44.1kHz\" format");
            return added;
        }
        // Only whole blocks count, so a partial last block is dropped: 10 * 2352 + 1000 bytes give
        // 10 blocks.
        task.blocks = task.reader->GetLength() / 2352;
    } catch (const CDWXWaveReader&) {
        added.message = quoted(path) + QStringLiteral(" is not a wave file.");
        return added;
    }
    // Fewer than 2352 bytes of audio leave no block to record.
    if (task.blocks == 0) {
        added.message = QStringLiteral("Error reading ") + quoted(path);
        return added;
    }
    CSongInfo song;
    readTags(path, type, song);
    task.reader->artist = song.artist.left(kCdTextFieldLength);
    task.reader->title = song.title.left(kCdTextFieldLength);
    task.reader->album = song.album.left(kCdTextFieldLength);
    // A short track is still added; the message is only a warning beside it.
    if (task.blocks < kMinTrackBlocks)
        added.message =
            quoted(path) + QStringLiteral(" is shorter than 4 seconds (%1); audio CD players may "
                                          "not play a track that short.")
                               .arg(BlocksLengthText(task.blocks));
    added.task = std::move(task);
    return added;
}

} // namespace vx
