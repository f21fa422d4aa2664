/*
 * Lays a parsed cue sheet out as disc sectors and reads them back. Lay walks each file and the
 * tracks in it, turning file sector ranges and PREGAP/POSTGAP silence into Extents in rising LBA
 * order. It also records each track's INDEX 00 and INDEX 01 addresses. Load reads the cue file,
 * opens each named file and passes their sizes and a FileSource to Lay. ReadSector finds an LBA's
 * extent by binary search and asks the source for its bytes, while ReadStream joins sectors into a
 * byte stream that may start at any byte. Fd owns one descriptor and closes it when destroyed.
 */
#include "disc_image.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vx::emu {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    // Moving leaves -1 behind, so only one Fd ever closes the descriptor.
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

class FileSource final : public SectorSource {
public:
    void Add(Fd fd, uint64_t bytes) {
        fds_.push_back(std::move(fd));
        sizes_.push_back(bytes);
    }
    // out is zeroed first, so bytes beyond the file's end come back as zeros. This covers both the
    // tail of the last sector and a read wholly past the end.
    bool Read(int file, uint64_t offset, std::span<uint8_t> out) override {
        if (file < 0 || size_t(file) >= fds_.size())
            return false;
        std::fill(out.begin(), out.end(), 0);
        const uint64_t size = sizes_[size_t(file)];
        if (offset >= size)
            return true;
        size_t want = size_t(std::min<uint64_t>(out.size(), size - offset));
        size_t done = 0;
        // pread may return fewer bytes than asked. The loop resumes at done, retries after a
        // signal, and fails on an error or an early end of file.
        while (done < want) {
            const ssize_t n = ::pread(fds_[size_t(file)].get(), out.data() + done, want - done,
                                      off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

private:
    std::vector<Fd> fds_;
    std::vector<uint64_t> sizes_;
};

// Reads until end of file, and gives up once the text grows past limit.
bool readSmallFile(const std::string& path, size_t limit, std::string& out, std::string* error) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return *error = "cannot open " + path + ": " + std::strerror(errno), false;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return *error = "cannot read " + path, false;
        if (n == 0)
            return true;
        out.append(buf, size_t(n));
        if (out.size() > limit)
            return *error = path + " is too large for a cue sheet", false;
    }
}

} // namespace

bool DiscImage::Lay(const CueSheet& sheet, const std::vector<uint64_t>& fileBytes,
                    std::unique_ptr<SectorSource> source, DiscImage& disc, std::string* error) {
    if (fileBytes.size() != sheet.files.size())
        return *error = "file sizes do not match the sheet", false;
    disc = DiscImage{};
    int64_t lba = 0;
    // emit maps sectors [from, to) of a file onto the next LBAs, and silence adds sectors with
    // file -1, which read as zeros. Both advance lba, so extents stay in the rising order that
    // ReadSector's search needs.
    auto emit = [&](int file, uint32_t from, uint32_t to) {
        if (to > from)
            disc.extents_.push_back(
                {int32_t(lba), int32_t(to - from), file, uint64_t(from) * kSectorBytes});
        lba += int64_t(to) - from;
    };
    auto silence = [&](uint32_t sectors) {
        if (sectors)
            disc.extents_.push_back({int32_t(lba), int32_t(sectors), -1, 0});
        lba += sectors;
    };
    for (size_t f = 0; f < sheet.files.size(); ++f) {
        // Sizes round up: a 2353-byte file has 2 sectors, and FileSource pads the second with
        // zeros.
        const uint64_t sectors64 = (fileBytes[f] + kSectorBytes - 1) / kSectorBytes;
        if (sectors64 > uint64_t(kMaxDiscSectors))
            return *error = sheet.files[f] + " is longer than a disc", false;
        const uint32_t sectors = uint32_t(sectors64);
        uint32_t cursor = 0;
        for (size_t i = 0; i < sheet.tracks.size(); ++i) {
            const CueTrack& t = sheet.tracks[i];
            if (t.file != int(f))
                continue;
            const uint32_t index1 = *t.index1;
            if (index1 >= sectors)
                return *error = "track " + std::to_string(t.number) + " lies past the end of " +
                                sheet.files[f],
                       false;
            DiscTrack d;
            d.number = t.number;
            d.mode = t.mode;
            // Bit 0x04 marks a data track. Pre-emphasis and four channels only apply to audio, so
            // they are cleared for Mode1.
            d.control = uint8_t(t.flags | (t.mode == TrackMode::Mode1 ? 0x04 : 0x00));
            if (t.mode == TrackMode::Mode1)
                d.control &= uint8_t(~(kFlagPreEmphasis | kFlagFourChannel));
            d.isrc = t.isrc;
            d.text = t.text;
            // Example: one 1000-sector file holds track 1 with INDEX 01 at 0, and track 2 with
            // INDEX 00 at 400 and INDEX 01 at 450. Track 2 emits [0, 400) for track 1, sets pregap
            // 400, emits [400, 450) and sets start 450. The file end then adds [450, 1000), so the
            // lead-out is 1000.
            const uint32_t first = t.index0.value_or(index1);
            emit(int(f), cursor, first);
            d.pregap = int32_t(lba);
            emit(int(f), first, index1);
            // PREGAP silence lies after the INDEX 00 sectors from the file and before INDEX 01, so
            // it counts as part of the track's pregap.
            silence(t.pregap);
            d.start = int32_t(lba);
            cursor = index1;
            if (t.postgap) {
                // Postgap: the file's sectors run up to the next track's first index in this file,
                // or to the file end, and then the silence follows. cursor moves to that end, so
                // the next track emits nothing more before its own index.
                uint32_t end = sectors;
                if (i + 1 < sheet.tracks.size() && sheet.tracks[i + 1].file == int(f))
                    end = sheet.tracks[i + 1].index0.value_or(*sheet.tracks[i + 1].index1);
                emit(int(f), cursor, end);
                silence(t.postgap);
                cursor = end;
            }
            // lba is 64-bit, so the running total is checked against the 100-minute limit without
            // wrapping.
            if (lba > kMaxDiscSectors)
                return *error = "the image is longer than a disc", false;
            disc.tracks_.push_back(std::move(d));
        }
        emit(int(f), cursor, sectors);
        if (lba > kMaxDiscSectors)
            return *error = "the image is longer than a disc", false;
    }
    if (disc.tracks_.empty())
        return *error = "no tracks", false;
    disc.leadOut_ = int32_t(lba);
    disc.catalog_ = sheet.catalog;
    disc.text_ = sheet.text;
    disc.source_ = std::move(source);
    return true;
}

std::unique_ptr<DiscImage> DiscImage::Load(const std::string& cuePath, std::string* error) {
    std::string text;
    if (!readSmallFile(cuePath, kMaxCueBytes, text, error))
        return nullptr;
    CueSheet sheet;
    if (!ParseCueSheet(text, sheet, error)) {
        *error = cuePath + ": " + *error;
        return nullptr;
    }
    const size_t slash = cuePath.rfind('/');
    // folder keeps its trailing slash. A cue path without a slash gives an empty folder, so names
    // resolve from the current directory.
    const std::string folder = slash == std::string::npos ? "" : cuePath.substr(0, slash + 1);
    auto source = std::make_unique<FileSource>();
    std::vector<uint64_t> sizes;
    for (const std::string& name : sheet.files) {
        // The parser refuses empty names, so front() is valid here; a name starting with a slash
        // is used as written.
        const std::string path = name.front() == '/' ? name : folder + name;
        Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        // Only regular files are taken, so a directory or device fails here. Fd closes the
        // descriptor on every early return.
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            *error = "cannot open " + path;
            return nullptr;
        }
        sizes.push_back(uint64_t(st.st_size));
        source->Add(std::move(fd), uint64_t(st.st_size));
    }
    auto disc = std::make_unique<DiscImage>();
    if (!Lay(sheet, sizes, std::move(source), *disc, error))
        return nullptr;
    return disc;
}

// tracks_ rise in pregap, so the last track whose pregap is at or before lba holds it. Example: if
// track 1's INDEX 01 is at file sector 150 with no INDEX 00, its pregap is LBA 150. LBAs 0 to 149
// then match no track, and the first track is returned.
const DiscTrack* DiscImage::TrackAt(int32_t lba) const {
    if (lba < 0 || lba >= leadOut_)
        return nullptr;
    const DiscTrack* found = nullptr;
    for (const DiscTrack& t : tracks_)
        if (t.pregap <= lba)
            found = &t;
    return found ? found : &tracks_.front();
}

const DiscTrack* DiscImage::Track(int number) const {
    for (const DiscTrack& t : tracks_)
        if (t.number == number)
            return &t;
    return nullptr;
}

bool DiscImage::ReadSector(int32_t lba, std::span<uint8_t, kSectorBytes> out) const {
    std::fill(out.begin(), out.end(), 0);
    if (lba < 0 || lba >= leadOut_)
        return true;
    // upper_bound finds the first extent that starts after lba, so the extent before it is the
    // only one that can hold lba.
    auto it = std::upper_bound(extents_.begin(), extents_.end(), lba,
                               [](int32_t l, const Extent& e) { return l < e.lba; });
    if (it == extents_.begin())
        return true;
    --it;
    // Silence (file -1), and any LBA past the end of that extent, read as zeros.
    if (lba >= it->lba + it->sectors || it->file < 0)
        return true;
    return source_->Read(it->file, it->offset + uint64_t(lba - it->lba) * kSectorBytes, out);
}

bool DiscImage::ReadStream(int64_t position, std::span<uint8_t> out) const {
    size_t done = 0;
    std::array<uint8_t, kSectorBytes> sector;
    while (done < out.size()) {
        const int64_t at = position + int64_t(done);
        // Division truncates toward zero, so a negative position steps back one sector. Example:
        // position -4 gives lba -1 and within 2348, which yields 4 bytes of zeros before LBA 0.
        int64_t lba = at / kSectorBytes;
        if (at < 0 && at % kSectorBytes != 0)
            --lba;
        const size_t within = size_t(at - lba * kSectorBytes);
        const size_t n = std::min(out.size() - done, kSectorBytes - within);
        if (lba < 0 || lba >= leadOut_) {
            std::fill_n(out.begin() + done, n, 0);
        } else {
            if (!ReadSector(int32_t(lba), sector))
                return false;
            std::copy_n(sector.begin() + within, n, out.begin() + done);
        }
        done += n;
    }
    return true;
}

} // namespace vx::emu
