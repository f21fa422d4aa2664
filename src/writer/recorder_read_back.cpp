/*
 * Finds what a recorder's freshly written disc can be read through, then opens a CD reader on it.
 * It does so by naming the device to the reader library through an environment variable for the
 * length of one opening.
 */
#include "writer/recorder_read_back.h"

#include <mutex>

#include "cd/c_device.h"
#include "cd/cdda_api.h"
#include "cd/cdr.h"
#include "cd/virtual_recorder_options.h"
#include "platform/folders.h"

namespace vx {

// A virtual recorder whose name parses is read back from its image's cue file. Otherwise the block
// device is used, or the recorder's name when it has no block device.
QString ReadBackDeviceOf(const CDevice& recorder) {
    VirtualRecorderOptions options;
    if (recorder.IsVirtual() && ParseVirtualRecorderName(recorder.GetName(), options, nullptr))
        return QString::fromStdString(options.path) + QStringLiteral(".cue");
    return QString::fromStdString(recorder.GetBlockDevice().empty() ? recorder.GetName()
                                                                    : recorder.GetBlockDevice());
}

std::unique_ptr<CDR> OpenReadBackReader(const CDevice& recorder, QString* error) {
    // The library lists the extra drives it is given first; the variable is set only for
    // this one opening and put back as it was.
    static std::mutex envLock;
    const QString device = ReadBackDeviceOf(recorder);
    std::vector<std::unique_ptr<CDR>> readers;
    std::string why;
    {
        // Calls are serialized, so each one sees its own device in the variable and restores the
        // value it found.
        std::lock_guard lock(envLock);
        const bool had = qEnvironmentVariableIsSet(CDDA_EXTRA_DRIVES_ENV);
        const QByteArray before = qgetenv(CDDA_EXTRA_DRIVES_ENV);
        qputenv(CDDA_EXTRA_DRIVES_ENV, device.toUtf8());
        readers = OpenCDReaders(LibraryFolder(), &why);
        // A variable that was unset before is removed again rather than left set.
        if (had)
            qputenv(CDDA_EXTRA_DRIVES_ENV, before);
        else
            qunsetenv(CDDA_EXTRA_DRIVES_ENV);
    }
    // When nothing opened, error (if given) receives the device and the library's reason.
    if (readers.empty()) {
        if (error)
            *error = QStringLiteral("cannot read the disc back from '%1': %2")
                         .arg(device, QString::fromStdString(why));
        return nullptr;
    }
    // Only the first reader is kept; the others are destroyed on return.
    return std::move(readers.front());
}

} // namespace vx
