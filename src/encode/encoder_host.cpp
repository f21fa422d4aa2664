/*
 * Loads the encoder plug-ins named by EncoderPluginFileNames from one folder into table_, keeping
 * names_ at the same index, and routes open, compress and close by index: kAcmEncoderIndex goes to
 * the SystemCodecs object, any other index to its table slot. Opening picks the plug-in entry
 * point by the request's tag hand-over. Every successful open and every close drops the handle's
 * silence filter, so a reused handle address starts fresh. ConfigureEncoder refreshes a slot's
 * entry points after the plug-in's settings have run. CreateEncoderInstance and
 * ReleaseEncoderInstance manage separate file copies of a plug-in, and DeleteStaleEncoderCopies
 * sweeps up any copies left over.
 */
#include "encode/encoder_host.h"

#include <QFile>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "encode/private_copy.h"
#include "encode/silence_filter.h"
#include "encode/song_fields_call.h"
#include "encode/system_codecs.h"
#include "platform/ffmpeg_encoder_names.h"
#include "platform/folders.h"

namespace vx {
namespace {

// Used both to build the plug-in names and to recognise stale copies.
constexpr const char* kLibrarySuffix = ".so";
// Only the two WMA names lose this prefix, and only when WMA is available; otherwise they are
// looked up under the prefixed name.
constexpr const char* kDisabledPrefix = "disabled_";

// Plug-in entry points take char paths, so the Qt path is converted with the file-name encoding
// QFile uses.
std::string utf8Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

// A table index is a position among the plug-ins that loaded, not in this list: a stem whose
// library is missing or fails to start shifts every later one down.
std::vector<std::string> EncoderPluginFileNames() {
    static const char* const stems[] = {"xa_mp3",
                                        "xa_fhgmp3",
                                        "xa_mpeg4",
                                        "xa_m4audio",
                                        "xa_aacraw",
                                        "disabled_xa_winmedia8",
                                        "disabled_xa_winmedia9",
                                        "xa_vorbis",
                                        "xa_pcmwav",
                                        "xa_adpcmwav",
                                        "xa_dualmono",
                                        "xa_fhgwav",
                                        "xa_aifffile",
                                        "xa_ape",
                                        "xa_flacenc",
                                        "xa_twinvq",
                                        "xa_sndcard",
                                        "xa_opus"};
    std::vector<std::string> names;
    for (const char* stem : stems)
        names.push_back(std::string(stem) + kLibrarySuffix);
    return names;
}

void DeleteStaleEncoderCopies(const std::string& path) {
    // Adds the separator only to a non-empty path. An empty path stays empty, opendir fails and
    // nothing is deleted.
    const std::string folder = path.empty() || path.back() == '/' ? path : path + '/';
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string suffix = kLibrarySuffix;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // A case-sensitive match on names that start with tmp, end in the suffix and are longer
        // than both together: tmpA1b2.so is deleted, but tmp.so itself is kept.
        if (name.rfind("tmp", 0) == 0 && name.size() > 3 + suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            unlink((folder + name).c_str());
    }
    closedir(dir);
}

EncoderHost::EncoderHost() = default;
EncoderHost::~EncoderHost() = default;

bool EncoderHost::ProbeWmaAvailable() {
    // WMA counts as available when libavcodec offers an encoder named wmav2.
    return FfmpegHasEncoder("wmav2");
}

void EncoderHost::LoadEncoderPlugins() {
    LoadEncoderPlugins(LibraryFolder(), ProbeWmaAvailable());
}

void EncoderHost::LoadEncoderPlugins(const std::string& folder, bool wmaAvailable) {
    std::vector<std::string> files = EncoderPluginFileNames();
    wma_ = wmaAvailable;
    // The comparison ignores case against disabled_xa_winmedia8.so and disabled_xa_winmedia9.so,
    // so both then load as xa_winmedia8.so and xa_winmedia9.so.
    if (wmaAvailable) {
        const std::string prefix = kDisabledPrefix;
        for (std::string& name : files)
            for (const char* wma : {"xa_winmedia8", "xa_winmedia9"})
                if (strcasecmp(name.c_str(), (prefix + wma + kLibrarySuffix).c_str()) == 0)
                    name = name.substr(prefix.size());
    }
    folder_ = folder;
    // A non-empty folder always ends in a slash so that names can be appended. An empty folder
    // leaves bare file names.
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    // Both lists are rebuilt together so that they keep the same indices.
    table_.clear();
    names_.clear();
    for (const std::string& name : files) {
        // At most 64 plug-ins are kept; later names are not even tried.
        if (table_.size() >= kMaxEncoderPlugins)
            break;
        const std::string path = folder_ + name;
        std::shared_ptr<RuntimeLibrary> library = LoadPluginModule(path);
        if (!library)
            continue;
        const PluginEntries e = LookUpPluginEntries(*library);
        EncoderInfo* info = nullptr;
        // Complete(), Initialize and a non-null description must all succeed; otherwise the
        // plug-in is skipped.
        if (!e.Complete() || !e.Initialize(&info) || !info)
            continue; // unloaded as library goes
        // Its description and entry points are handed out for as long as the program runs.
        library->KeepForProcessLife();
        void* module = library->Handle();
        // module was read from the library on the line above, so moving the library into the slot
        // leaves that handle held.
        table_.push_back(ACDIDRIVER{e.InitCompress, e.InitCompress2, e.InitCompress3,
                                    e.InitCompress4, e.Compress, e.DeinitCompress, e.Configure,
                                    info, path, module, std::move(library)});
        names_.push_back(name);
    }
}

int EncoderHost::GetEncoderTable(const ACDIDRIVER** table) const {
    // A null table pointer just asks for the count. An empty table gives a null pointer.
    if (table)
        *table = table_.empty() ? nullptr : table_.data();
    return static_cast<int>(table_.size());
}

const ACDIDRIVER* EncoderHost::slot(uint32_t index) const {
    // kAcmEncoderIndex is 0xFFFF and the table holds at most 64 entries, so that index never finds
    // a slot; callers test for it before calling this.
    return index < table_.size() ? &table_[index] : nullptr;
}

QString EncoderHost::EncoderName(uint32_t index) const {
    const ACDIDRIVER* d = slot(index);
    if (!d || !d->info)
        return {};
    // Reads at most ACD_TEXT_SIZE bytes, so a name without a terminator does not run past the
    // buffer.
    return QString::fromUtf8(d->info->name,
                             static_cast<qsizetype>(strnlen(d->info->name, ACD_TEXT_SIZE)));
}

bool EncoderHost::HasConfigure(uint32_t index) const {
    const ACDIDRIVER* d = slot(index);
    return d && d->Configure;
}

bool EncoderHost::HasInitCompress2(uint32_t index) const {
    const ACDIDRIVER* d = slot(index);
    return d && d->InitCompress2;
}

bool EncoderHost::HasInitCompress3(uint32_t index) const {
    const ACDIDRIVER* d = slot(index);
    return d && d->InitCompress3;
}

bool EncoderHost::ConfigureEncoder(uint32_t index) {
    // An unknown index returns true, so the caller does not treat it as a failed
    // re-initialisation.
    if (index >= table_.size())
        return true;
    ACDIDRIVER& d = table_[index];
    if (d.Configure)
        d.Configure();
    // A second reference to the same module, which stays loaded for the life of the process.
    std::shared_ptr<RuntimeLibrary> library = LoadPluginModule(d.path);
    if (!library)
        return false;
    const PluginEntries e = LookUpPluginEntries(*library);
    EncoderInfo* info = nullptr;
    if (!e.Complete() || !e.Initialize(&info) || !info)
        return false;
    // The slot's entry points and description are replaced only on success; path, module and
    // library stay as they were loaded.
    d.InitCompress = e.InitCompress;
    d.InitCompress2 = e.InitCompress2;
    d.InitCompress3 = e.InitCompress3;
    d.InitCompress4 = e.InitCompress4;
    d.Compress = e.Compress;
    d.DeinitCompress = e.DeinitCompress;
    d.Configure = e.Configure;
    d.info = info;
    return true;
}

int EncoderHost::OpenEncoder(const EncodeRequest& request, EncoderHandle* handle) {
    // The silence filter is reset only when the open succeeded.
    const int rc = openEncoder(request, handle);
    if (rc == ACD_OK)
        forgetSilenceFilter(*handle); // a fresh filter, whatever had this address before
    return rc;
}

int EncoderHost::openEncoder(const EncodeRequest& request, EncoderHandle* handle) {
    if (!handle)
        return ACD_INVALID_PARAMETERS;
    *handle = nullptr;
    // *handle is already null here, so each early return before a plug-in call leaves it null.
    const bool tagged = !std::holds_alternative<NoTagHandOver>(request.tags);
    // The system codecs accept no tags: any hand-over other than NoTagHandOver fails with
    // ACD_INVALID_PARAMETERS.
    if (request.encoderIndex == kAcmEncoderIndex)
        return acm_ && !tagged ? acm_->Open(request.basePath, handle) : ACD_INVALID_PARAMETERS;
    const ACDIDRIVER* d = slot(request.encoderIndex);
    if (!d)
        return ACD_INVALID_PARAMETERS;
    const std::string path = utf8Path(request.basePath);
    const int format = request.format, sub = request.subformat, file = request.fileFormat;
    // An ID3v2 block goes only through InitCompress2, as a byte pointer and its length.
    if (const auto* block = std::get_if<Id3v2Block>(&request.tags)) {
        if (!d->InitCompress2)
            return ACD_INVALID_PARAMETERS;
        return d->InitCompress2(path.c_str(), format, sub, file,
                                reinterpret_cast<const uint8_t*>(block->bytes.constData()),
                                static_cast<uint32_t>(block->bytes.size()), handle);
    }
    // InitCompressWithFields is given both InitCompress3 and InitCompress4, and it makes the call
    // with the song's fields.
    if (const auto* fields = std::get_if<SongFields>(&request.tags)) {
        return InitCompressWithFields(d->InitCompress3, d->InitCompress4, path.c_str(), format,
                                      sub, file, fields->song, handle);
    }
    return d->InitCompress(path.c_str(), format, sub, file, handle);
}

// Each positional form builds a request with its tag hand-over and opens through the request form,
// so the silence filter is reset here too.
int EncoderHost::OpenEncoder(uint32_t index, const QString& basePath, int format, int subformat,
                             int fileFormat, EncoderHandle* handle) {
    return OpenEncoder(MakeEncodeRequest(index, basePath, format, subformat, fileFormat, {}),
                       handle);
}

int EncoderHost::OpenEncoderWithTag(uint32_t index, const QString& basePath, int format,
                                    int subformat, int fileFormat, const QByteArray& tag,
                                    EncoderHandle* handle) {
    return OpenEncoder(
        MakeEncodeRequest(index, basePath, format, subformat, fileFormat, Id3v2Block{tag}), handle);
}

int EncoderHost::OpenEncoderWithFields(uint32_t index, const QString& basePath, int format,
                                       int subformat, int fileFormat, const CSongInfo& song,
                                       EncoderHandle* handle) {
    return OpenEncoder(
        MakeEncodeRequest(index, basePath, format, subformat, fileFormat, SongFields{song}),
        handle);
}

int EncoderHost::compress(uint32_t index, const void* data, uint32_t bytes, EncoderHandle handle) {
    // The plug-in's Compress gets the block unchanged; stripping happens only through
    // CompressBlock.
    if (index == kAcmEncoderIndex)
        return acm_ ? acm_->Compress(data, bytes, handle) : ACD_INVALID_PARAMETERS;
    const ACDIDRIVER* d = slot(index);
    return d ? d->Compress(data, bytes, handle) : ACD_INVALID_PARAMETERS;
}

int EncoderHost::CompressBlock(uint32_t index, const void* data, uint32_t bytes,
                               EncoderHandle handle, bool stripSilence) {
    // Without stripping, the block goes straight to the encoder. The whole-file encode relies on
    // this to send inserted zeros untouched.
    if (!stripSilence)
        return compress(index, data, bytes, handle);
    return compressStripped(index, data, bytes, handle);
}

int EncoderHost::CloseEncoder(uint32_t index, bool finish, QString* outputName,
                              EncoderHandle handle) {
    // The filter is dropped first, so it goes even when the index is unknown or the close fails.
    forgetSilenceFilter(handle);
    if (index == kAcmEncoderIndex)
        return acm_ ? acm_->Close(finish, outputName, handle) : ACD_INVALID_PARAMETERS;
    const ACDIDRIVER* d = slot(index);
    if (!d)
        return ACD_INVALID_PARAMETERS;
    // A zeroed buffer of ACD_OUTPUT_NAME_SIZE bytes. The name is read up to the first zero or the
    // end of the buffer, and outputName is set whatever rc is.
    std::vector<char> name(ACD_OUTPUT_NAME_SIZE, '\0');
    const int rc = d->DeinitCompress(finish ? 1 : 0, name.data(), handle);
    if (outputName)
        *outputName = QFile::decodeName(
            QByteArray(name.data(), static_cast<qsizetype>(strnlen(name.data(), name.size()))));
    return rc;
}

bool EncoderHost::CreateEncoderInstance(ACDI& instance, uint32_t index) {
    // By default the copy goes to the user's runtime folder.
    return CreateEncoderInstance(instance, index, UserRuntimeFolder());
}

bool EncoderHost::CreateEncoderInstance(ACDI& instance, uint32_t index,
                                        const std::string& copyFolder) {
    // names_ shares the table's indices, so the index picks the loaded plug-in's file in folder_.
    if (index >= names_.size())
        return false;
    const std::string copy = MakePrivateLibraryCopy(folder_ + names_[index], copyFolder);
    if (copy.empty())
        return false;
    // The instance is reset before it is filled, so no field of an earlier instance survives.
    instance = ACDI{};
    instance.path = copy;
    instance.library = LoadPluginModule(copy);
    if (!instance.library)
        return false;
    instance.module = instance.library->Handle();
    const PluginEntries e = LookUpPluginEntries(*instance.library);
    instance.InitCompress = e.InitCompress;
    instance.InitCompress2 = e.InitCompress2;
    instance.InitCompress3 = e.InitCompress3;
    instance.InitCompress4 = e.InitCompress4;
    instance.Compress = e.Compress;
    instance.DeinitCompress = e.DeinitCompress;
    EncoderInfo* info = nullptr;
    // Only Complete() and Initialize decide the result, and the description is not kept. On false,
    // the instance still holds the copy's path, so ReleaseEncoderInstance can still remove it.
    return e.Complete() && e.Initialize(&info);
}

void EncoderHost::ReleaseEncoderInstance(ACDI& instance) {
    // The library is released before its file is unlinked.
    instance.library.reset();
    // A copy that was made but would not load goes as well.
    if (!instance.path.empty())
        unlink(instance.path.c_str());
    // After the reset the path is empty, so a second release unlinks nothing.
    instance = ACDI{};
}

} // namespace vx
