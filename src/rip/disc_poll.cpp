/*
 * Turns each unit-ready result into a disc state and acts only when that state changes. Any result
 * other than the three known codes counts as not ready.
 */
#include "rip/disc_poll.h"

#include "cd/cdda_api.h"

namespace vx {

DiscPollAction DiscPoll::Tick(int driveIndex, int unitReadyResult) {
    // Unknown is never produced by a result, so the first tick on a new drive always reports a
    // change.
    if (driveIndex != lastDrive_)
        state_ = DiscState::Unknown;
    lastDrive_ = driveIndex;
    DiscState next = DiscState::NotReady;
    if (unitReadyResult == CDDA_OK)
        next = DiscState::Ready;
    else if (unitReadyResult == CDDA_ERR_NO_DISC)
        next = DiscState::NoDisc;
    else if (unitReadyResult == CDDA_ERR_READING_TOC)
        next = DiscState::ReadingToc;
    DiscPollAction a;
    if (next == state_)
        return a;
    state_ = next;
    a.changed = true;
    switch (next) {
    case DiscState::Ready:
        a.status = QStringLiteral("Ready");
        a.readToc = true;
        break;
    case DiscState::NoDisc:
        a.status = QStringLiteral("No disc");
        a.clearDisplay = true;
        break;
    case DiscState::ReadingToc:
        a.status = QStringLiteral("Reading TOC");
        break;
    default:
        a.status = QStringLiteral("Not Ready");
        a.clearDisplay = true;
        break;
    }
    return a;
}

} // namespace vx
