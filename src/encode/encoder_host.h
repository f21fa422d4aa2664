#pragma once
// The encoder plug-in host: loads the plug-ins from the program folder into a table and
// offers the jobs one set of operations over them (open, compress, close, whole-file
// encode). The index kAcmEncoderIndex stands for the system-codec encoder.
//
// The table is written on the main thread (LoadEncoderPlugins, ConfigureEncoder) and read
// by job threads. Outputs may be encoded on several threads at once, each handle on one
// thread at a time; every handle has its own silence filter.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cd/records.h"
#include "encode/acd_abi.h"
#include "encode/encode_request.h"
#include "encode/plugin_module.h"

namespace vx {

class SystemCodecs;
class SilenceFilter;

inline constexpr uint32_t kAcmEncoderIndex = 0xFFFF;
inline constexpr size_t kMaxEncoderPlugins = 64;
// Whole-file encodes read their source in blocks of this size.
inline constexpr uint32_t kWaveFileBlockSize = 32768;
inline constexpr const char* kFatalReinitText = "Fatal error reinitializing the acd library!";

// One loaded plug-in.
struct ACDIDRIVER {
    AcdInitCompressFn InitCompress = nullptr;
    AcdInitCompress2Fn InitCompress2 = nullptr;
    AcdInitCompress3Fn InitCompress3 = nullptr;
    AcdInitCompress4Fn InitCompress4 = nullptr;
    AcdCompressFn Compress = nullptr;
    AcdDeinitCompressFn DeinitCompress = nullptr;
    AcdConfigureFn Configure = nullptr;
    EncoderInfo* info = nullptr; // owned by the plug-in
    std::string path;
    void* module = nullptr; // library's handle, held by `library`
    std::shared_ptr<RuntimeLibrary> library;
};

// A private loaded copy of a plug-in (the converter's), separate from the table's.
struct ACDI {
    std::string path;       // of the temporary copy
    void* module = nullptr; // library's handle, held by `library`
    std::shared_ptr<RuntimeLibrary> library;
    AcdInitCompressFn InitCompress = nullptr;
    AcdInitCompress2Fn InitCompress2 = nullptr;
    AcdInitCompress3Fn InitCompress3 = nullptr;
    AcdInitCompress4Fn InitCompress4 = nullptr;
    AcdCompressFn Compress = nullptr;
    AcdDeinitCompressFn DeinitCompress = nullptr;
};

using EncoderHandle = void*;
using EncoderOpen = std::function<int(EncoderHandle*)>;

// The plug-in file names in load order, with this platform's library suffix.
std::vector<std::string> EncoderPluginFileNames();

// Deletes every private plug-in copy ("tmp*" libraries) in the runtime folder: at start-up,
// for copies a crash left behind, and at exit.
void DeleteStaleEncoderCopies(const std::string& folder);

class EncoderHost {
public:
    EncoderHost();
    ~EncoderHost();
    EncoderHost(const EncoderHost&) = delete;
    EncoderHost& operator=(const EncoderHost&) = delete;

    // The encoder for kAcmEncoderIndex (may stay unset: that index then fails with 1).
    void SetSystemCodecs(SystemCodecs* codecs) { acm_ = codecs; }

    // Loads the plug-ins from folder (the program folder by default). wmaAvailable decides
    // the two WMA slots; by default, whether libavcodec has a WMA encoder.
    void LoadEncoderPlugins();
    void LoadEncoderPlugins(const std::string& folder, bool wmaAvailable);
    static bool ProbeWmaAvailable();
    bool IsWmaAvailable() const { return wma_; }

    // Number of loaded plug-ins; table points at the first.
    int GetEncoderTable(const ACDIDRIVER** table) const;
    const std::vector<ACDIDRIVER>& Table() const { return table_; }
    // The file names of the loaded plug-ins, same index as the table.
    const std::vector<std::string>& LoadedNames() const { return names_; }
    // The name the plug-in reports, or empty for an unknown index.
    QString EncoderName(uint32_t index) const;

    bool HasConfigure(uint32_t index) const;
    bool HasInitCompress2(uint32_t index) const;
    bool HasInitCompress3(uint32_t index) const;

    // Runs the plug-in's settings and re-initialises it. False means the plug-in could not
    // be re-initialised: the caller shows kFatalReinitText and ends the program.
    bool ConfigureEncoder(uint32_t index);

    // Opens the request's encoder with its tag hand-over. A hand-over the plug-in has no
    // entry for fails with ACD_INVALID_PARAMETERS; the system codecs take no tags.
    int OpenEncoder(const EncodeRequest& request, EncoderHandle* handle);
    int OpenEncoder(uint32_t index, const QString& basePath, int format, int subformat,
                    int fileFormat, EncoderHandle* handle);
    int OpenEncoderWithTag(uint32_t index, const QString& basePath, int format, int subformat,
                           int fileFormat, const QByteArray& tag, EncoderHandle* handle);
    int OpenEncoderWithFields(uint32_t index, const QString& basePath, int format, int subformat,
                              int fileFormat, const CSongInfo& song, EncoderHandle* handle);
    int CompressBlock(uint32_t index, const void* data, uint32_t bytes, EncoderHandle handle,
                      bool stripSilence);
    int CloseEncoder(uint32_t index, bool finish, QString* outputName, EncoderHandle handle);

    // Encodes the temporary WAV named by the request's base path itself into the base path +
    // the encoder's extension. The system codecs encode it their own way, without tags.
    int EncodeWaveFile(const EncodeRequest& request, QString* outputName);
    int EncodeWaveFile(uint32_t index, const QString& basePath, int format, int subformat,
                       int fileFormat, const EncodeProgress& progress, intptr_t progressValue,
                       bool deleteSourceOnFailure, QString* outputName, bool stripSilence,
                       const std::atomic<bool>* cancel);
    int EncodeWaveFileWithTag(uint32_t index, const QString& basePath, int format, int subformat,
                              int fileFormat, const EncodeProgress& progress,
                              intptr_t progressValue, bool deleteSourceOnFailure,
                              QString* outputName, const QByteArray& tag, bool stripSilence,
                              const std::atomic<bool>* cancel);
    int EncodeWaveFileWithFields(uint32_t index, const QString& basePath, int format, int subformat,
                                 int fileFormat, const EncodeProgress& progress,
                                 intptr_t progressValue, bool deleteSourceOnFailure,
                                 QString* outputName, const CSongInfo& song, bool stripSilence,
                                 const std::atomic<bool>* cancel);

    // A private copy of plug-in index in the runtime folder (or copyFolder), loaded.
    bool CreateEncoderInstance(ACDI& instance, uint32_t index);
    bool CreateEncoderInstance(ACDI& instance, uint32_t index, const std::string& copyFolder);
    static void ReleaseEncoderInstance(ACDI& instance);

    // Runs the whole-file steps of the request with the given open. Used by the system-codec
    // encoder for the formats it converts.
    int EncodeWaveFileWith(const EncodeRequest& request, const EncoderOpen& open,
                           QString* outputName);

private:
    const ACDIDRIVER* slot(uint32_t index) const;
    int openEncoder(const EncodeRequest& request, EncoderHandle* handle);
    int compress(uint32_t index, const void* data, uint32_t bytes, EncoderHandle handle);
    int compressStripped(uint32_t index, const void* data, uint32_t bytes, EncoderHandle handle);
    SilenceFilter& silenceFilterFor(EncoderHandle handle);
    void forgetSilenceFilter(EncoderHandle handle);

    std::vector<ACDIDRIVER> table_;
    std::vector<std::string> names_;
    std::string folder_;
    bool wma_ = false;
    SystemCodecs* acm_ = nullptr;
    std::mutex silenceMutex_;
    std::map<EncoderHandle, std::unique_ptr<SilenceFilter>> silence_;
};

} // namespace vx
