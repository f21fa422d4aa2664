/*
 * Formats a disc time as zero-padded minutes, seconds and frames.
 */
#include "cd/msf.h"

namespace vx {

QString FormatMsf(const Msf& t) {
    return QString::asprintf("%02u:%02u.%02u", t.minute, t.second, t.frame);
}

} // namespace vx
