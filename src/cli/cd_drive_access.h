#pragma once
// Choosing and opening a CD reader for a command: by drive name, image path or "sim:" name.

#include <memory>
#include <vector>

#include <QCommandLineOption>
#include <QString>

#include "cd/cdr.h"
#include "cd/toc_reader.h"

namespace vx::cli {

struct OpenedDrive {
    std::vector<std::unique_ptr<CDR>> readers;
    CDR* drive = nullptr;
};

// "-d, --device DEVICE": the drive a command works on.
QCommandLineOption DeviceOption();

// Opens the readers and picks `device` (empty: the first drive). False with the message
// printed when there is no such drive.
bool OpenDriveForCommand(const QString& device, OpenedDrive& opened);

// Polls the drive until a disc is ready. False with the message printed when the drive
// reports no disc or stays busy.
bool WaitForDisc(CDR& drive, const QString& device);

// What every command that reads a disc does first: opens the drive, waits for the disc and
// reads a TOC that holds a valid track range. False with the message printed.
bool ReadDiscToc(const QString& device, OpenedDrive& opened, CDDA_TOC& toc,
                 TocReadMode mode = TocReadMode::Auto);

} // namespace vx::cli
