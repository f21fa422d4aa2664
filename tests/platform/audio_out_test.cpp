// AudioOut's null backend: what the sound-card plug-in plays on machines without sound.

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/audio_out.h"
#include "support/temp_home.h"

namespace vx {
namespace {

TEST(AudioOut, TheNullBackendConsumesWholeFramesAndCapturesThem) {
    const QString capture = test::MakeTempFolder(QStringLiteral("audio")) + "out.pcm";
    auto out = AudioOut::OpenNull({44100, 2}, 0.0, capture.toStdString());
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->BackendName(), "null");
    const int16_t block[8] = {1, -1, 2, -2, 3, -3, 4, -4};
    EXPECT_TRUE(out->Write(block, sizeof block));
    EXPECT_TRUE(out->Write(block, 8));
    EXPECT_TRUE(out->Drain());
    EXPECT_EQ(out->FramesPlayed(), 6u);
    QFile f(capture);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(block), 16) +
                              QByteArray(reinterpret_cast<const char*>(block), 8));
}

TEST(AudioOut, TheEnvironmentCanForceTheNullBackend) {
    setenv("VEXCORD_AUDIO_OUT", "null", 1);
    setenv("VEXCORD_NULL_AUDIO_PACE", "0", 1);
    auto out = AudioOut::Open(AudioOut::Backend::Auto, {});
    unsetenv("VEXCORD_AUDIO_OUT");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->BackendName(), "null");
    std::vector<int16_t> second(88200 * 2, 0);
    EXPECT_TRUE(out->Write(second.data(), second.size() * 2)); // no waiting at pace 0
    EXPECT_EQ(out->FramesPlayed(), 88200u);
}

} // namespace
} // namespace vx
