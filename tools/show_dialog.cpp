// Shows one of the program's dialogs (or the splash) with sample data, for looking at it
// (screenshots at several scale factors) without the state that brings it up in the program, such
// as a libavcodec without the WMA encoder. Not installed.
//   show_dialog splash|wma-notice|category|properties|preview|codec-chooser

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "app/settings.h"
#include "app/ui/loading_splash.h"
#include "encode/ui/system_codec_chooser.h"
#include "encode/ui/wma_notice.h"
#include "rip/ui/category_dialog.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/track_properties_dialog.h"

namespace {

using vx::CSongInfo;

std::unique_ptr<QWidget> Make(const QString& name, vx::TSettings& settings) {
    if (name == "splash")
        return std::make_unique<vx::TLoadingVEXCORD>();
    if (name == "wma-notice")
        return std::make_unique<vx::TWmaNotice>(settings);
    if (name == "category")
        return std::make_unique<vx::TCDDBSelectCategory>();
    if (name == "properties")
        return std::make_unique<vx::TTrackPropertiesForm>(
            "Properties for track 02",
            vx::TrackProperties{"Quiet Caf\u00e9", "03:12.40", "04:05.10", "Recorded live."});
    if (name == "preview") {
        std::vector<CSongInfo> songs;
        for (auto [n, title] :
             {std::pair{1u, "Morning Arpeggios"}, {2u, "Quiet Caf\u00e9"}, {3u, "Full Scale"}}) {
            CSongInfo s;
            s.number = n;
            s.title = title;
            s.artist = "Vexcord Demo";
            s.album = "Demo Disc";
            songs.push_back(s);
        }
        const QString tmpl = "<artist>\\<album>\\<number> <title>";
        return std::make_unique<vx::TPreview>(songs, vx::NamingOptions{}, QStringList{tmpl}, tmpl);
    }
    if (name == "codec-chooser") {
        std::vector<vx::SystemCodecFormat> formats;
        for (const char* f : {"128 kbit/s, 44,100 Hz, Stereo", "192 kbit/s, 44,100 Hz, Stereo"})
            formats.push_back({"MP3 (MPEG audio layer 3)", f, {}});
        formats.push_back({"AC-3 (ATSC A/52A)", "192 kbit/s, 48,000 Hz, Stereo", {}});
        return std::make_unique<vx::SystemCodecChooser>(formats, QString(), QString());
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    vx::TSettings settings(QDir::temp().filePath("vexcord-show-dialog.conf"));
    auto dialog = Make(name, settings);
    if (!dialog) {
        std::fprintf(
            stderr,
            "usage: show_dialog splash|wma-notice|category|properties|preview|codec-chooser\n");
        return 2;
    }
    dialog->show();
    return app.exec();
}
