/*
 * Turns device names into Drive objects and gathers them into the host's list. OpenDriveByName
 * picks the kind of drive from the name. A sim prefix gives a SimDrive; a block or character
 * device, or any /dev/ path, gives a PhysicalDrive; anything else gives an ImageDrive that opens
 * its file only when first used. BuildDeviceList first adds the entries of an environment
 * variable, then the drives libcdio finds, then the user's drive list file, and always appends the
 * demo disc last. No duplicates are removed.
 */
#include "device_list.h"

#include <cdio/cdio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "image_drive.h"
#include "physical_drive.h"
#include "platform/folders.h"
#include "sim_drive.h"

namespace xacdda {

namespace {

const std::vector<std::string> kImageSpeeds = {"Max"};

// Lines of a text file or a variable; blank lines and "#" comments skipped. At most
// kMaxEntries entries of at most 4096 bytes.
constexpr size_t kMaxEntries = 64;
constexpr size_t kMaxLine = 4096;

std::vector<std::string> entriesOf(std::istream& in) {
    std::vector<std::string> out;
    std::string line;
    // Stops once kMaxEntries entries are kept; later lines are not read.
    while (out.size() < kMaxEntries && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t from = line.find_first_not_of(" \t");
        // A line longer than kMaxLine is skipped whole, not shortened. Leading blanks are stripped
        // and trailing ones kept.
        if (from == std::string::npos || line[from] == '#' || line.size() > kMaxLine)
            continue;
        out.push_back(line.substr(from));
    }
    return out;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot is not an extension: "/x/.disc" gives ".disc", while "/x/disc.cue" gives
    // "disc".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// By what the path is, not where it lives: a udev link or a node bound in elsewhere is a
// drive too. A name under /dev that is not there is still meant as one.
bool isDeviceNode(const std::string& name) {
    struct stat st {};
    // stat follows links, so a udev link is judged by the node it points to.
    if (::stat(name.c_str(), &st) == 0)
        return S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode);
    return name.rfind("/dev/", 0) == 0;
}

} // namespace

std::unique_ptr<Drive> OpenDriveByName(const std::string& name, std::string* error) {
    if (name.rfind(kSimPrefix, 0) == 0) {
        SimOptions options;
        if (!ParseSimName(name, options, error))
            return nullptr;
        auto drive = std::make_unique<SimDrive>(options);
        drive->SetIdentity("sim:" + baseName(options.image), kImageSpeeds);
        drive->devicePath = name;
        return drive;
    }
    if (isDeviceNode(name)) {
        auto drive = PhysicalDrive::Open(name);
        if (!drive)
            *error = "cannot open the drive";
        return drive;
    }
    // Never null for an image path, because the file is not checked here. A missing file shows up
    // later as no disc.
    auto drive = std::make_unique<ImageDrive>(name);
    drive->SetIdentity(baseName(name), kImageSpeeds);
    drive->devicePath = name;
    return drive;
}

std::vector<std::unique_ptr<Drive>> BuildDeviceList() {
    std::vector<std::unique_ptr<Drive>> drives;
    auto add = [&](const std::string& name) {
        std::string error;
        if (auto drive = OpenDriveByName(name, &error))
            drives.push_back(std::move(drive));
        else
            std::fprintf(stderr, "vexcord: drive '%s' left out: %s\n", name.c_str(), error.c_str());
    };
    if (const char* extra = std::getenv(CDDA_EXTRA_DRIVES_ENV)) {
        std::istringstream in(extra);
        for (const std::string& name : entriesOf(in))
            add(name);
    }
    if (char** devices = cdio_get_devices(DRIVER_DEVICE)) {
        for (char** d = devices; *d; ++d)
            if (auto drive = PhysicalDrive::Open(*d))
                drives.push_back(std::move(drive));
        cdio_free_device_list(devices);
    }
    std::ifstream list(vx::UserConfigFolder() + CDDA_DRIVE_LIST_FILE);
    if (list)
        for (const std::string& name : entriesOf(list))
            add(name);
    // The demo disc is added even when its file is missing; its ImageDrive then reports no disc.
    auto demo = std::make_unique<ImageDrive>(vx::DataFolder() + CDDA_DEMO_DISC_FILE);
    demo->SetIdentity(CDDA_DEMO_DISC_NAME, kImageSpeeds);
    demo->devicePath = demo->Path();
    drives.push_back(std::move(demo));
    return drives;
}

} // namespace xacdda
