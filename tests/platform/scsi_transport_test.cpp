// The SG_IO transport's refusals, shared request checks and sense normalisation.

#include <gtest/gtest.h>

#include <QFile>

#include "cd/virtual_recorder.h"
#include "platform/scsi_devices.h"
#include "platform/scsi_transport.h"
#include "platform/sg_io_transport.h"
#include "platform/volume_lock.h"
#include "support/temp_home.h"

namespace {

using namespace vx;

TEST(SgIoTransport, RefusesWhatIsNoScsiDevice) {
    const std::string file = (test::MakeTempFolder() + "plain.bin").toStdString();
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a drive");
    f.close();

    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {file, "not a SCSI device"},
        {"/dev/null", "does not take SCSI commands (SG_IO)"},
        {file + ".missing", "cannot open the device"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(SgIoTransport::Open(c.path, &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(ScsiTransport, RequestChecksRefuseBadShapes) {
    const uint8_t cdb[16] = {0x2A};
    uint8_t data[16] = {};
    EXPECT_EQ(CheckScsiRequest(cdb, 10, ScsiDirection::Out, data, 65536), "");
    EXPECT_NE(CheckScsiRequest(cdb, 10, ScsiDirection::Out, data, 65537), "");
    EXPECT_NE(CheckScsiRequest(cdb, 0, ScsiDirection::None, nullptr, 0), "");
    EXPECT_NE(CheckScsiRequest(cdb, 17, ScsiDirection::None, nullptr, 0), "");
    EXPECT_NE(CheckScsiRequest(cdb, 10, ScsiDirection::None, data, 4), "");
    EXPECT_NE(CheckScsiRequest(cdb, 10, ScsiDirection::In, nullptr, 4), "");
}

TEST(ScsiTransport, OversizedTransferIsRefusedBeforeTheTargetSeesIt) {
    // A MODE SELECT of 65,537 bytes would change the write parameters if it arrived.
    const std::string base = (test::MakeTempFolder() + "disc").toStdString();
    std::string error;
    auto recorder = VirtualRecorder::Open("virtual:" + base, &error);
    ASSERT_NE(recorder, nullptr) << error;
    std::vector<uint8_t> data(65537, 0);
    data[8] = 0x05;
    data[9] = 0x32;
    data[10] = 0x02;
    const uint8_t select[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0};
    const ScsiResult r =
        recorder->Execute(select, 10, ScsiDirection::Out, data.data(), data.size(), 1000);
    EXPECT_EQ(r.status, kScsiFailed);
    EXPECT_NE(r.error.find("65536"), std::string::npos) << r.error;

    uint8_t reply[64] = {};
    const uint8_t sense[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 64, 0};
    ASSERT_EQ(recorder->Execute(sense, 10, ScsiDirection::In, reply, 64, 1000).status, kScsiGood);
    EXPECT_EQ(reply[8 + 2] & 0x0F, 0x01) << "the write type must still be the default";
}

// Descriptor-format sense is rewritten into the fixed layout. The response code 0x72 becomes 0x70,
// the key in byte 1 moves to the low four bits of byte 2, and bytes 2 and 3 move to bytes 12 and
// 13.
TEST(ScsiTransport, DescriptorSenseIsMovedToFixedPlaces) {
    const uint8_t descriptor[8] = {0x72, 0x03, 0x0C, 0x00, 0, 0, 0, 0};
    const SenseBytes s = NormalizeSense(descriptor, sizeof descriptor);
    EXPECT_EQ(s[0], 0x70);
    EXPECT_EQ(s[2] & 0x0F, 0x03);
    EXPECT_EQ(s[12], 0x0C);
    EXPECT_EQ(s[13], 0x00);

    const SenseBytes fixed = MakeSense(0x02, 0x04, 0x08);
    // Sense that is already fixed, built by MakeSense, comes back unchanged.
    EXPECT_EQ(NormalizeSense(fixed.data(), fixed.size()), fixed);
    // A short sense area fills only what it has.
    const SenseBytes shortSense = NormalizeSense(fixed.data(), 4);
    // Byte 2 lies inside the four bytes given and is copied. Byte 12 lies past them and stays
    // zero.
    EXPECT_EQ(shortSense[2], 0x02);
    EXPECT_EQ(shortSense[12], 0);
}

} // namespace

namespace {

// Empty files named like device nodes go into a temporary folder. Only "sg" or "sr" followed by
// digits are listed, so sga, sda, srx1 and a bare sg are dropped. Within each prefix the nodes
// sort by number, even though sg10 is created before sg0.
TEST(ScsiDeviceNodes, ListsSgAndSrNodesOnly) {
    const QString dev = vx::test::MakeTempFolder(QStringLiteral("dev"));
    for (const char* name : {"sg10", "sg0", "sr1", "sr0", "sga", "sda", "srx1", "sg"}) {
        QFile f(dev + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto nodes = vx::ListScsiDeviceNodes(dev.toStdString());
    std::vector<std::string> got;
    for (const auto& n : nodes)
        got.push_back(n.CommandPath().substr(size_t(dev.size())));
    // Files have no sysfs device, so nothing merges here; sr nodes lead, by number.
    EXPECT_EQ(got, (std::vector<std::string>{"sr0", "sr1", "sg0", "sg10"}));
    // An sr node keeps its path in block and an sg node keeps it in generic. After sorting,
    // nodes[2] is sg0.
    EXPECT_EQ(nodes[0].block, dev.toStdString() + "sr0");
    EXPECT_EQ(nodes[2].generic, dev.toStdString() + "sg0");
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(vx::ListScsiDeviceNodes("/nonexistent/").empty());
}

// Locking a missing device fails, leaves the lock unheld, and the error starts with the device
// path.
TEST(VolumeLock, NamesTheDeviceItCannotLock) {
    vx::VolumeLock lock;
    std::string error;
    EXPECT_FALSE(lock.Lock("/nonexistent/sr9", &error));
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_NE(error.find("/nonexistent/sr9: cannot lock the volume"), std::string::npos) << error;
}

} // namespace
