#pragma once
// The writer page's disc watch on a thread of its own: a drive may take seconds to answer a
// probe (up to 132 speed commands), and the window never waits for it.

#include <QObject>

#include "writer/writer_disc_watch.h"

namespace vx {

class DeviceTable;

class DiscWatchWorker : public QObject {
    Q_OBJECT
public:
    explicit DiscWatchWorker(DeviceTable& recorders);

public slots:
    // One tick on the given recorder; always answered with tickDone.
    void Tick(int recorder);
    void Reset() { watch_.Reset(); }

signals:
    void detecting(int recorder);
    void tickDone(const vx::DiscWatchReport& report);

private:
    DeviceTable& recorders_;
    WriterDiscWatch watch_;
};

} // namespace vx

Q_DECLARE_METATYPE(vx::DiscWatchReport)
