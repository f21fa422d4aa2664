#pragma once
// Choosing a recorder for a command: by its index in the recorder list, a device path or a
// "virtual:" name, or the start of its description.

#include <QCommandLineOption>
#include <QString>

namespace vx {
class CDevice;
}

namespace vx::cli {

// "-r, --recorder RECORDER".
QCommandLineOption RecorderOption();

// Finds the recorders (names that are paths or "virtual:" are added to the list) and picks
// one. Null with the message printed when there is none such.
CDevice* OpenRecorderForCommand(const QString& recorder);

// A "virtual:" name whose options do not parse is a usage error (the message printed).
bool RecorderNameUsable(const QString& recorder);

} // namespace vx::cli
