/*
 * Finds the CD reader a command should use and gets a disc in it ready to read.
 * OpenDriveForCommand sets or clears the library's extra-drives environment variable before it
 * lists readers, so a disc image, device node or "sim:" name can join that list, and then picks
 * one reader. WaitForDisc polls that reader until a disc answers, and ReadDiscToc runs both steps
 * and then reads the TOC. OpenedDrive owns every reader listed, and its drive pointer points into
 * that list.
 */
#include "cli/cd_drive_access.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "cd/cdda_api.h"
#include "cd/toc_block.h"
#include "cli/cli_command.h"
#include "platform/folders.h"

namespace vx::cli {

QCommandLineOption DeviceOption() {
    return QCommandLineOption({QStringLiteral("d"), QStringLiteral("device")},
                              QStringLiteral("Drive name, disc image or sim: name (default: the "
                                             "first drive)."),
                              QStringLiteral("DEVICE"));
}

namespace {

// Pause between TestUnitReady polls. The counts below are in polls, so 60 × 350 ms = 21 s in all,
// and 9 × 350 ms ≈ 3.2 s of no-disc answers.
constexpr int kPollMs = 350;
constexpr int kBusyPolls = 60;  // about 20 s for a drive spinning up or reading its TOC
constexpr int kNoDiscPolls = 9; // about 3 s for a tray that is closing

// Only these forms go to the library as an extra drive. "disc.CUE" matches by its suffix with case
// ignored, and any path with a slash matches; every other name is looked up among the listed
// drives.
bool namesAnImageOrDevice(const QString& device) {
    return device.startsWith(QLatin1String("sim:")) || device.contains(QLatin1Char('/')) ||
           device.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive) ||
           device.endsWith(QLatin1String(".toc"), Qt::CaseInsensitive) ||
           device.endsWith(QLatin1String(".nrg"), Qt::CaseInsensitive);
}

// A drive is known by what its path is (a block or character device), wherever it lives;
// a name under /dev that is not there is still meant as a drive.
bool isDevicePath(const QString& device) {
    // When the path exists, its file type decides. A block or character node outside /dev counts
    // as a device, and a regular file under /dev does not.
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) == 0)
        return S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
    return device.startsWith(QLatin1String("/dev/"));
}

bool isImagePath(const QString& device) {
    return !device.startsWith(QLatin1String("sim:")) && !isDevicePath(device);
}

} // namespace

bool OpenDriveForCommand(const QString& device, OpenedDrive& opened) {
    const bool extra = namesAnImageOrDevice(device);
    if (extra) {
        if (device.contains(QLatin1Char('\n'))) {
            PrintError(QStringLiteral("a device name cannot contain a line break"));
            return false;
        }
        // QFileInfo::exists follows symbolic links, so a link whose target is gone reports that it
        // does not exist yet still passes isSymLink, which selects the broken-link message.
        if (isImagePath(device) && !QFileInfo(device).isFile()) {
            const QFileInfo info(device);
            const QString why = !info.exists() && !info.isSymLink() ? QStringLiteral("no such file")
                                : info.isDir()  ? QStringLiteral("it is a folder")
                                : info.exists() ? QStringLiteral("it is not a regular file")
                                                : QStringLiteral("it is a broken symbolic link");
            PrintError(QStringLiteral("cannot open disc image '%1': %2").arg(device, why));
            return false;
        }
        // Image paths go to the library as absolute paths, so a relative path still names the same
        // file; device and "sim:" names go unchanged.
        const QString absolute =
            isImagePath(device) ? QFileInfo(device).absoluteFilePath() : device;
        if (isDevicePath(device)) {
            // A device node the library cannot open is left out of its list: count to see.
            qunsetenv(CDDA_EXTRA_DRIVES_ENV);
            const size_t without = OpenCDReaders(LibraryFolder()).size();
            qputenv(CDDA_EXTRA_DRIVES_ENV, absolute.toUtf8());
            if (OpenCDReaders(LibraryFolder()).size() <= without) {
                PrintError(QStringLiteral("cannot open drive '%1'").arg(device));
                return false;
            }
        }
        qputenv(CDDA_EXTRA_DRIVES_ENV, absolute.toUtf8());
    } else {
        qunsetenv(CDDA_EXTRA_DRIVES_ENV);
    }
    std::string error;
    opened.readers = OpenCDReaders(LibraryFolder(), &error);
    if (opened.readers.empty()) {
        PrintError(QStringLiteral("no CD reader available: %1").arg(QString::fromStdString(error)));
        return false;
    }
    // An extra name takes the front reader. Only for a "sim:" name is the front reader's name
    // checked.
    if (device.isEmpty() || extra) {
        opened.drive = opened.readers.front().get();
        if (extra && device.startsWith(QLatin1String("sim:")) &&
            !opened.drive->Name().startsWith(QLatin1String("sim:"))) {
            PrintError(QStringLiteral("cannot open simulated drive '%1'").arg(device));
            return false;
        }
        return true;
    }
    for (auto& reader : opened.readers)
        if (reader->Name() == device) {
            opened.drive = reader.get();
            return true;
        }
    PrintError(QStringLiteral("no drive named '%1' (vexcord-cli drives lists them)").arg(device));
    return false;
}

bool WaitForDisc(CDR& drive, const QString& device) {
    // noDisc is never reset, so no-disc answers add up even with busy answers between them; any
    // code other than OK or no-disc just waits. Example: five busy answers followed by no-disc
    // answers fail on the 14th poll, after 13 sleeps of 350 ms, about 4.6 s.
    int noDisc = 0;
    for (int poll = 0; poll < kBusyPolls; ++poll) {
        const int rc = drive.TestUnitReady();
        if (rc == CDDA_OK)
            return true;
        if (rc == CDDA_ERR_NO_DISC) {
            // When the device argument counts as an image path, a no-disc answer fails at once,
            // with no waiting for a tray.
            if (!device.isEmpty() && isImagePath(device)) {
                PrintError(QStringLiteral("cannot read disc image '%1': it is not a disc image "
                                          "libcdio can read, or its data file is missing or "
                                          "damaged")
                               .arg(device));
                return false;
            }
            if (++noDisc >= kNoDiscPolls) {
                PrintError(QStringLiteral("no disc in drive '%1'").arg(drive.Name()));
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    PrintError(QStringLiteral("drive '%1' is not ready").arg(drive.Name()));
    return false;
}

bool ReadDiscToc(const QString& device, OpenedDrive& opened, CDDA_TOC& toc, TocReadMode mode) {
    if (!OpenDriveForCommand(device, opened) || !WaitForDisc(*opened.drive, device))
        return false;
    // The steps run in order and stop at the first failure. A TOC that reads but fails
    // TocTrackRangeValid gets the same message as a failed read.
    if (!ReadTableOfContents(*opened.drive, mode, toc) || !TocTrackRangeValid(toc)) {
        PrintError(QStringLiteral("cannot read the table of contents of the disc in '%1'")
                       .arg(opened.drive->Name()));
        return false;
    }
    return true;
}

} // namespace vx::cli
