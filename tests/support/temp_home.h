#pragma once
// Every test process runs in a temporary home, so settings, the local database and
// runtime files never touch the real user's.

#include <QString>

namespace vx::test {

// Points HOME and the XDG folders into the temporary home. Call first in main.
void PrepareTestEnvironment();

// The temporary home of this test process (with a trailing "/").
QString TempHome();

// A fresh, empty folder inside the temporary home.
QString MakeTempFolder(const QString& hint = QStringLiteral("t"));

// The folder holding the program and its companion files (build/bin).
QString ProgramFolderPath();

} // namespace vx::test
