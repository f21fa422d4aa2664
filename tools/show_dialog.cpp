// Shows one of the program's dialogs (or the splash) with sample data, for looking at it
// (screenshots at several scale factors) without the state that brings it up in the program, such
// as a libavcodec without the WMA encoder. Not installed.
//   show_dialog splash|wma-notice|category|properties|preview|codec-chooser|cd-database
//   show_dialog disc-info|drive-info|erase|erasing [RECORDER]
// The recorder dialogs open RECORDER (default: a virtual CD-RW in the temporary folder;
// record onto it first with vexcord-cli burn to see a closed disc).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "app/settings.h"
#include "cd/device_table.h"
#include "encode/ui/system_codec_chooser.h"
#include "encode/ui/wma_notice.h"
#include "gui/loading_splash.h"
#include "metadata/cd_database.h"
#include "metadata/ui/cd_database_editor.h"
#include "rip/ui/category_dialog.h"
#include "rip/ui/name_preview_dialog.h"
#include "rip/ui/track_properties_dialog.h"
#include "writer/ui/disc_info_dialog.h"
#include "writer/ui/drive_info_dialog.h"
#include "writer/ui/erase_dialog.h"
#include "writer/ui/erasing_notice.h"

namespace {

using vx::CSongInfo;

const char* const kUsage =
    "usage: show_dialog splash|wma-notice|category|properties|preview|codec-chooser|cd-database\n"
    "       show_dialog disc-info|drive-info|erase|erasing [RECORDER]\n";

// A database of a few discs, made afresh each time.
QString SampleDatabase() {
    // This is a fixed path in the temporary folder; the file is removed first, so entries from an
    // earlier run do not mix with these.
    const QString path = QDir::temp().filePath("vexcord-show-dialog-CDPLAYER.INI");
    QFile::remove(path);
    struct Sample {
        uint32_t id;
        const char* artist;
        const char* title;
        const char* category;
        std::vector<const char*> titles;
    };
    const Sample samples[] = {
        {0x1A2B3C,
         "Vexcord Demo",
         "Demo Disc",
         "misc",
         {"Morning Arpeggios", "Quiet Caf\u00e9", "Full Scale"}},
        {0x2B3C4D,
         "The Lighthouse Keepers",
         "Harbour Lights",
         "folk",
         {"Fog Horn", "Low Tide", "Gulls Over The Pier", "Last Ferry Home"}},
        {0x3C4D5E,
         "Various Artists",
         "Summer Sampler",
         "rock",
         {"Band A / Opening", "Band B / Second Wind", "Band C / Closing Time"}},
    };
    for (const Sample& s : samples) {
        vx::CDISCDATA d;
        d.localId = s.id;
        d.artist = QString::fromUtf8(s.artist);
        d.title = QString::fromUtf8(s.title);
        d.category = QString::fromUtf8(s.category);
        d.year = "2004";
        // lastTrack is zero-based: three titles give 2, and four titles give 3.
        d.lastTrack = uint32_t(s.titles.size() - 1);
        for (size_t i = 0; i < s.titles.size(); ++i)
            d.titles[i] = QString::fromUtf8(s.titles[i]);
        vx::DiscExtendedData e;
        // Every sample disc gets the same disc notes plus a note on the track at index 1.
        e.disc = "Recorded at the harbour.\r\nMixed in one night.\r\n";
        e.tracks[1] = "The quiet one.";
        // Each call saves one disc entry into the same file at path.
        vx::SaveDiscEntry(d, e, nullptr, path);
    }
    return path;
}

// The recorder of the recorder dialogs; it outlives them.
vx::CDevice* Recorder(const QString& name, QString& listText) {
    // The device is static so it lives on after this function returns, for as long as the dialogs
    // hold the reference they are given; each call replaces the device opened before.
    static std::unique_ptr<vx::CDevice> device;
    // With no RECORDER argument, a virtual CD-RW backed by a fixed file in the temporary folder is
    // used, so a disc recorded onto it stays there between runs.
    const QString chosen =
        name.isEmpty()
            ? "virtual:" + QDir::temp().filePath("vexcord-show-dialog-disc") + "?media=cdrw"
            : name;
    std::string error;
    device = vx::OpenRecorder(chosen.toStdString(), {}, &error);
    // When opening fails, device is null and error holds the message printed below.
    if (!device) {
        std::fprintf(stderr, "show_dialog: %s\n", error.c_str());
        return nullptr;
    }
    // listText is a device-list line made by hand, with index 0 and address 0:0 in front of the
    // description; the dialogs receive it as text.
    listText = "0: (0:0) - " + QString::fromStdString(device->GetDescription());
    return device.get();
}

// This returns null for an unknown or empty name, or when the recorder cannot be opened, and main
// then prints the usage.
std::unique_ptr<QWidget> Make(const QString& name, const QString& argument,
                              vx::TSettings& settings) {
    if (name == "cd-database")
        return std::make_unique<vx::TBrowser>(settings, nullptr, SampleDatabase());
    if (name == "erasing")
        return std::make_unique<vx::TErasing>();
    if (name == "disc-info" || name == "drive-info" || name == "erase") {
        QString text;
        vx::CDevice* recorder = Recorder(argument, text);
        if (!recorder)
            return nullptr;
        if (name == "disc-info")
            return std::make_unique<vx::TCDInfoForm>(*recorder, text);
        if (name == "drive-info")
            return std::make_unique<vx::TDriveInfoForm>(*recorder, text);
        // Only "erase" reaches this line.
        return std::make_unique<vx::TEraseDisc>(*recorder, text);
    }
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
        // Three sample songs, numbered 1 to 3, share the same artist and album.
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
        // The same template is passed both as the only entry in the list and as the current
        // choice.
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
    // The settings live in a fixed file in the temporary folder, so changes made in a dialog carry
    // over to the next start.
    vx::TSettings settings(QDir::temp().filePath("vexcord-show-dialog.conf"));
    // Only the recorder dialogs use this argument; the other dialogs ignore it.
    const QString argument = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto dialog = Make(name, argument, settings);
    if (!dialog) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The dialog has no parent, so it appears as its own top-level window, and the event loop runs
    // until it closes.
    dialog->show();
    return app.exec();
}
