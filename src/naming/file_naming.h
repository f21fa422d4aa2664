#pragma once
// Turns a file-name template and one track's values into a relative file name.

#include <QString>

#include "cd/records.h"
#include "naming/reserved_characters.h"

namespace vx {

// Placeholders <artist>, <album>, <title>, <year>, <genre>, <number> (any case). "\" and
// "/" in the template separate folders; the result uses "\" and has no extension.
// An empty template gives the title as it stands.
QString ExpandFileNameTemplate(const QString& fileTemplate, const CSongInfo& song,
                               const NamingOptions& options);

} // namespace vx
