// The recorder behind the watching transport. Apart from the recording below: the MMC
// layer and the write ring each name the size of an audio block.

#include "writer_dialog_fixture.h"
#include "cd/device_table.h"
#include "cd/mmc_device.h"

namespace vx::test {

std::unique_ptr<CDevice> RecorderFolder::openWatched(const QString& options) {
    std::string error;
    auto inner = OpenScsiTransport(name(options).toStdString(), &error);
    EXPECT_TRUE(inner) << error;
    auto transport = std::make_unique<WatchedTransport>(std::move(inner));
    watched = transport.get();
    CDevice base(std::move(transport));
    EXPECT_TRUE(base.Inquiry());
    auto d = std::make_unique<CMMCDevice>(std::move(base));
    EXPECT_TRUE(d->ReadCapabilities());
    return d;
}

} // namespace vx::test
