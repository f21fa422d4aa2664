// The emulated drive seen by independent peers, each run under the preload against a
// generated image: libcdio's cd-info (TOC, MCN, ISRC, CD-Text), cd-paranoia (bit-exact
// tracks, read faults, the read offset) and libdiscid (the disc id), and what all three
// make of an empty drive. A peer that is not installed fails the test.

#include <gtest/gtest.h>
#include <thread>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <discid/discid.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cd_image/cue_image.h"

// The test process's environment, copied into each spawned peer's before the extra variables are
// added.
extern char** environ;

namespace {

using vx::image::ImageDisc;
using vx::image::ImageTrack;

// Bytes in one raw audio sector, 588 stereo frames of two 16-bit samples each.
constexpr size_t kSector = 2352;

// exitCode stays -1 when the program could not start, was killed by a signal or did not exit
// normally.
struct PeerRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Returns the file's bytes unchanged, or an empty string when the file cannot be opened.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a program with variables added to the environment; output goes through files so a
// chatty peer cannot block on a full pipe. Killed after two minutes.
PeerRun run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& vars) {
    // Inherited entries whose name is also in vars are dropped, so an added value replaces the
    // inherited one (LD_PRELOAD, for example) instead of appearing twice.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!vars.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [k, v] : vars)
        env.push_back(k + "=" + v);
    // args and envp point into the strings of argv and env, which must stay alive until
    // posix_spawnp returns.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // The file names carry the test process's pid. Later runs in the same process reuse them,
    // which is harmless because each open truncates.
    const std::string base = ::testing::TempDir() + "peer_" + std::to_string(getpid());
    const std::string outPath = base + ".out", errPath = base + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is /dev/null, so a peer that tries to read input gets end-of-file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    PeerRun r;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns an error number rather than setting errno. Failure to start is reported
    // in err, with exitCode left at -1.
    if (spawned != 0) {
        r.err = "cannot start " + argv[0] + ": " + std::strerror(spawned);
        return r;
    }
    // Waits for the peer to end, against a deadline on the clock (not a count of naps), so
    // a busy machine only makes the wait longer, never the verdict different.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop polls every 10 ms.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // After SIGKILL a blocking waitpid reaps the child. Its status then shows a signal, so
            // exitCode becomes -1.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << argv[0] << " did not finish in two minutes";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    // Both capture files are removed once they are read, leaving nothing for the next run to pick
    // up.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return r;
}

// Looks for an executable file named program in each PATH directory; with PATH unset it searches
// /usr/bin and /bin.
bool installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Ends the current test at once with a message naming the Debian package that provides the
// program.
#define REQUIRE_PEER(program, package)                                                             \
    ASSERT_TRUE(installed(program)) << program << " is not installed; scripts/setup-deps "         \
                                    << "installs it (Debian package " << package << ")"

// Music-like audio (a rising tone over a second, with a little noise), so no two stretches
// of a track are alike and cd-paranoia's matching has something to hold on to.
std::vector<int16_t> music(double seconds, int seed) {
    // Each frame holds a left and a right sample, so 3.0 seconds gives 132300 frames and 264600
    // samples.
    const size_t frames = size_t(seconds * 44100);
    std::vector<int16_t> s(frames * 2);
    // The seed scrambles the starting noise, so each track's dither differs.
    uint32_t noise = uint32_t(seed) * 2654435761u;
    // Seeds 1, 2 and 3 give base frequencies of 250, 320 and 390 Hz. The phase term base*t +
    // 40*t*t raises the tone's frequency by 80 Hz every second.
    const double base = 180.0 + 70.0 * seed;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / 44100;
        const double tone = std::sin(2 * M_PI * (base * t + 40 * t * t));
        const double over = std::sin(2 * M_PI * (2.7 * base * t));
        // Each frame the noise advances by a multiply and an add modulo 2^32. Its top byte minus
        // 128 gives a dither from -128 to 127, which the right channel takes at half size.
        noise = noise * 1664525u + 1013904223u;
        const int dither = int(noise >> 24) - 128;
        // Peak magnitudes are 11000+2500+127 = 13627 on the left and 9000+3000+64 = 12064 on the
        // right, both well inside int16_t.
        s[2 * i] = int16_t(11000 * tone + 2500 * over + dither);
        s[2 * i + 1] = int16_t(9000 * tone - 3000 * over + dither / 2);
    }
    return s;
}

// The generated disc, its files on disk and the expected data that tests compare peers' results
// against.
struct Image {
    std::string folder;
    std::string cue;
    std::string bin; // the whole image's bytes
    ImageDisc disc;
    std::vector<int32_t> starts; // INDEX 01 of each track, then the lead-out

    int32_t end(size_t track) const { return starts[track + 1]; }
    // The image's bytes of one track as a reader takes it: up to the next track's INDEX 01.
    std::string trackBytes(size_t track, int32_t shiftSamples = 0) const {
        // A shift moves the window 4 bytes per sample toward the image's start, so a shift of 30
        // moves both ends 120 bytes earlier. Bytes before 0 or past the image's end stay zero, so
        // the result is always exactly the track's length.
        const int64_t from = int64_t(starts[track]) * kSector - int64_t(shiftSamples) * 4;
        const int64_t to = int64_t(end(track)) * kSector - int64_t(shiftSamples) * 4;
        std::string out(size_t(to - from), '\0');
        for (int64_t i = std::max<int64_t>(from, 0); i < std::min<int64_t>(to, bin.size()); ++i)
            out[size_t(i - from)] = bin[size_t(i)];
        return out;
    }
};

class Peers : public ::testing::Test {
protected:
    // The image is built once for the whole suite and shared through image_.
    static void SetUpTestSuite() {
        image_ = new Image;
        // mkdtemp replaces the six X's in place with a unique name and creates the folder.
        char tmpl[] = "/tmp/vexcord-emu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        image_->folder = tmpl;
        ImageDisc& d = image_->disc;
        d.title = "Peer Disc";
        d.performer = "Peer Band";
        d.catalog = "0724384260958";
        ImageTrack a, b, c;
        a.samples = music(3.0, 1);
        a.title = "Alpha";
        a.performer = "First Singer";
        a.isrc = "GBAYE0000001";
        b.samples = music(4.0, 2);
        // Beta gets a 75-sector pregap and pre-emphasis, and Gamma gets copy permission, so the
        // tests can check each flag and the gap in the peers' TOCs.
        b.pregapSectors = 75;
        b.title = "Beta";
        b.isrc = "USRC17607839";
        b.preEmphasis = true;
        c.samples = music(2.5, 3);
        c.title = "Gamma";
        c.copyPermitted = true;
        d.tracks = {a, b, c};
        image_->cue = image_->folder + "/disc.cue";
        std::string error;
        ASSERT_TRUE(vx::image::WriteCueImage(image_->cue, d, &error)) << error;
        image_->bin = readFile(image_->folder + "/disc.bin");
        // Each track's pregap is added before its INDEX 01, so Beta starts 75 sectors after
        // Alpha's last sector. After the loop, lba is the lead-out.
        int32_t lba = 0;
        for (const ImageTrack& t : d.tracks) {
            lba += int32_t(t.pregapSectors);
            image_->starts.push_back(lba);
            lba += int32_t(vx::image::TrackSectors(t));
        }
        image_->starts.push_back(lba);
        // The bin file holds the pregaps too, so its size must be the lead-out times 2352 bytes.
        ASSERT_EQ(image_->bin.size(), size_t(lba) * kSector);
    }
    static void TearDownTestSuite() {
        // rm is spawned without the preload, since no extra variables are passed.
        run({"rm", "-rf", image_->folder}, {});
        delete image_;
    }

    // The drive's variables; the device lies in a folder that does not exist.
    static std::map<std::string, std::string> drive(std::map<std::string, std::string> more = {}) {
        // VX_EMULATED_DRIVE is supplied by the build. try_emplace lets a caller's own image, even
        // an empty one, win, while the preload and the device are always set.
        more["LD_PRELOAD"] = VX_EMULATED_DRIVE;
        more["VEXCORD_EMU_DEVICE"] = device();
        more.try_emplace("VEXCORD_EMU_IMAGE", image_->cue);
        return more;
    }
    // The path lies inside a folder that does not exist, so a peer can only open it through the
    // preload.
    static std::string device() { return image_->folder + "/no-such-folder/sr7"; }
    static std::string out(const std::string& name) { return image_->folder + "/" + name; }

    // cd-paranoia's raw little-endian output of one track (1-based).
    static std::string paranoia(int track, std::map<std::string, std::string> vars,
                                std::vector<std::string> extra = {}, PeerRun* result = nullptr) {
        // Any stale output is removed first, so a failed run cannot return an older track.
        const std::string file = out("track.raw");
        std::remove(file.c_str());
        std::vector<std::string> args = {"cd-paranoia", "-d", device(), "-c"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"-r", std::to_string(track), file});
        const PeerRun r = run(args, drive(std::move(vars)));
        // With a result pointer the caller judges the exit code itself, as tests that expect
        // cd-paranoia to fail do.
        if (result)
            *result = r;
        else
            EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(file);
    }

    static Image* image_;
};

Image* Peers::image_ = nullptr;

TEST_F(Peers, CdInfoShowsTheTocMcnIsrcsAndCdText) {
    REQUIRE_PEER("cd-info", "libcdio-utils");
    const PeerRun r = run({"cd-info", "--no-header", "--no-cddb", device()}, drive());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Captures the track number, MM:SS:FF, the LBA, the type word and two trailing flag columns;
    // the last column is compared with the copy flag.
    const std::regex line(R"((\d+): (\d\d):(\d\d):(\d\d)\s+(\d+) (audio|leadout)\s*(\w*)\s*(\w*))");
    std::map<int, std::smatch> rows;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line);
         it != std::sregex_iterator(); ++it)
        rows[std::stoi((*it)[1])] = *it;
    ASSERT_EQ(rows.size(), 4u) << r.out;
    const auto& tracks = image_->disc.tracks;
    for (size_t i = 0; i <= tracks.size(); ++i) {
        // The pass after the last track checks the row numbered 170, whose LBA must be the
        // lead-out, starts.back().
        const int number = i < tracks.size() ? int(i + 1) : 170;
        SCOPED_TRACE(number);
        ASSERT_TRUE(rows.count(number)) << r.out;
        const std::smatch& m = rows[number];
        const int32_t lba = image_->starts[i];
        EXPECT_EQ(std::stoi(m[5]), lba);
        const int frames = (std::stoi(m[2]) * 60 + std::stoi(m[3])) * 75 + std::stoi(m[4]);
        // MSF must equal LBA + 150 frames: LBA 0 must print as 00:02:00.
        EXPECT_EQ(frames, lba + 150);
        if (i < tracks.size()) {
            EXPECT_EQ(m[6], "audio");
            EXPECT_EQ(m[8], tracks[i].copyPermitted ? "yes" : "no");
        }
    }
    EXPECT_NE(r.out.find("Disc mode is listed as: CD-DA"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Media Catalog Number (MCN): 0724384260958"), std::string::npos);
    EXPECT_NE(r.out.find("TRACK  1 ISRC: GBAYE0000001"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("TRACK  2 ISRC: USRC17607839"), std::string::npos);
    EXPECT_NE(r.out.find("TITLE: Peer Disc"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PERFORMER: Peer Band"), std::string::npos);
    const std::regex beta(R"(CD-TEXT for Track  2:\s+TITLE: Beta)");
    EXPECT_TRUE(std::regex_search(r.out, beta)) << r.out;
    const std::regex alpha(R"(CD-TEXT for Track  1:\s+TITLE: Alpha\s+PERFORMER: First Singer)");
    EXPECT_TRUE(std::regex_search(r.out, alpha)) << r.out;
}

TEST_F(Peers, CdParanoiaReadsEveryTrackBitExact) {
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    for (size_t t = 0; t < image_->disc.tracks.size(); ++t) {
        SCOPED_TRACE(t + 1);
        const std::string got = paranoia(int(t + 1), {});
        const std::string want = image_->trackBytes(t);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);
    }
}

TEST_F(Peers, CdParanoiaSeesTheReadOffsetAndCorrectsIt) {
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    // Offsets are in samples. -100 shifts the other way, and 1200 is more than the 588 samples of
    // one sector.
    for (const int offset : {30, -100, 1200}) {
        SCOPED_TRACE(offset);
        const std::map<std::string, std::string> vars = {
            {"VEXCORD_EMU_OFFSET", std::to_string(offset)}};
        const std::string shifted = paranoia(2, vars);
        EXPECT_TRUE(shifted == image_->trackBytes(1, offset));
        // The shifted data must also differ from the unshifted track, or the offset would have had
        // no effect.
        EXPECT_FALSE(shifted == image_->trackBytes(1));
    }
    // cd-paranoia's own correction (-O) gives the track back; it is exact for offsets
    // within a sector (larger ones it widens the span for, and the track's end is lost).
    const std::string corrected = paranoia(2, {{"VEXCORD_EMU_OFFSET", "30"}}, {"-O", "30"});
    EXPECT_TRUE(corrected == image_->trackBytes(1));
}

TEST_F(Peers, CdParanoiaReportsUnreadableSectorsAndTheDriveCountsThem) {
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    const std::string counter = out("failed-reads");
    std::remove(counter.c_str());
    // The unreadable range is inclusive, three sectors starting 100 sectors into track 2, which is
    // 100 * 2352 bytes into the ripped output.
    const int32_t bad = image_->starts[1] + 100;
    PeerRun r;
    const std::string got =
        paranoia(2,
                 {{"VEXCORD_EMU_UNREADABLE", std::to_string(bad) + "-" + std::to_string(bad + 2)},
                  {"VEXCORD_EMU_FAILED_READS", counter}},
                 {"-e"}, &r);
    EXPECT_NE(r.err.find("transport error"), std::string::npos) << r.err;
    const long failed = std::atol(readFile(counter).c_str());
    EXPECT_GT(failed, 0);
    const std::string want = image_->trackBytes(1);
    ASSERT_EQ(got.size(), want.size());
    // Those three sectors must come out wrong, while the first 50 sectors of the track stay exact.
    const size_t at = size_t(bad - image_->starts[1]) * kSector;
    EXPECT_NE(got.substr(at, 3 * kSector), want.substr(at, 3 * kSector));
    EXPECT_EQ(got.substr(0, 50 * kSector), want.substr(0, 50 * kSector));
}

TEST_F(Peers, CdParanoiaRetriesFlakySectorsToExactData) {
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    const std::string counter = out("failed-reads");
    std::remove(counter.c_str());
    const int32_t flaky = image_->starts[1] + 50;
    // The flaky range uses FROM-TO:COUNT; here each of three sectors fails twice before it reads.
    const std::string got = paranoia(
        2, {{"VEXCORD_EMU_FLAKY", std::to_string(flaky) + "-" + std::to_string(flaky + 2) + ":2"},
            {"VEXCORD_EMU_FAILED_READS", counter}});
    EXPECT_TRUE(got == image_->trackBytes(1));
    // Each of the three sectors fails twice before it reads.
    EXPECT_GE(std::atol(readFile(counter).c_str()), 6);
}

// The log names every read; each took at least the delay (a lower bound holds on a busy
// machine too).
TEST_F(Peers, EveryLoggedReadTakesTheConfiguredDelay) {
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    const std::string log = out("drive.log");
    std::remove(log.c_str());
    const auto start = std::chrono::steady_clock::now();
    // The drive logs each read; counting its "READ CD: good" lines gives the number of reads that
    // succeeded.
    const std::string got =
        paranoia(3, {{"VEXCORD_EMU_DELAY_MS", "20"}, {"VEXCORD_EMU_LOG", log}}, {"-Z"});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(got == image_->trackBytes(2));
    const std::string lines = readFile(log);
    size_t reads = 0;
    for (size_t at = lines.find("READ CD: good"); at != std::string::npos;
         at = lines.find("READ CD: good", at + 1))
        ++reads;
    EXPECT_GT(reads, 2u) << lines;
    // Reads run one after another in a single process, so 20 ms times the count is a lower bound
    // on the elapsed time.
    EXPECT_GE(elapsed, std::chrono::milliseconds(20 * reads));
}

// icedax speaks MMC over SG_IO itself: READ TOC (formats 0, 2 and CD-Text), READ CD.
TEST_F(Peers, IcedaxReadsTheTocFlagsCdTextAndATrackBitExact) {
    REQUIRE_PEER("icedax", "icedax");
    const std::string base = out("icedax");
    const PeerRun r = run({"icedax", "-D", device(), "-t", "2", "-O", "raw", "-g", base}, drive());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string all = r.out + r.err;
    // Matches icedax's per-track lines T01 to T09, capturing the LBA, the emphasis word and the
    // copy word.
    const std::regex line(
        R"(T0(\d):\s+(\d+)\s+\S+ audio (linear|pre-emphasized) (copydenied|copyallowed))");
    size_t seen = 0;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), line); it != std::sregex_iterator();
         ++it, ++seen) {
        const size_t t = size_t(std::stoi((*it)[1]) - 1);
        ASSERT_LT(t, image_->disc.tracks.size());
        SCOPED_TRACE(t + 1);
        EXPECT_EQ(std::stoi((*it)[2]), image_->starts[t]);
        EXPECT_EQ((*it)[3], image_->disc.tracks[t].preEmphasis ? "pre-emphasized" : "linear");
        EXPECT_EQ((*it)[4], image_->disc.tracks[t].copyPermitted ? "copyallowed" : "copydenied");
    }
    EXPECT_EQ(seen, image_->disc.tracks.size()) << all;
    // \b keeps a longer number that merely starts with the lead-out LBA from matching.
    EXPECT_TRUE(std::regex_search(
        all, std::regex("Leadout:\\s+" + std::to_string(image_->starts.back()) + "\\b")))
        << all;
    EXPECT_NE(all.find("Album title: 'Peer Disc' from 'Peer Band'"), std::string::npos) << all;
    // Its raw output is big-endian.
    std::string got = readFile(base + ".raw");
    // Swapping each byte pair turns icedax's big-endian samples into the image's little-endian
    // order.
    for (size_t i = 0; i + 1 < got.size(); i += 2)
        std::swap(got[i], got[i + 1]);
    EXPECT_TRUE(got == image_->trackBytes(1));
}

// Runs libdiscid in a process of its own under the preload (see main).
std::string discidRead(const std::map<std::string, std::string>& vars, const std::string& path) {
    // /proc/self/exe starts this test binary again in --read-discid mode, so libdiscid runs under
    // the preload in a child process only. A nonzero exit gives "failed: " followed by what the
    // child printed.
    const PeerRun r = run({"/proc/self/exe", "--read-discid", path}, vars);
    return r.exitCode == 0 ? r.out : "failed: " + r.out + r.err;
}

TEST_F(Peers, LibdiscidReadsTheIdItComputesFromTheImagesToc) {
    DiscId* put = discid_new();
    // discid_put takes the lead-out in element 0 and then each track's start, all in frames from
    // MSF 00:00:00, so an LBA of 0 becomes 150.
    std::vector<int> offsets = {image_->starts.back() + 150};
    for (size_t i = 0; i + 1 < image_->starts.size(); ++i)
        offsets.push_back(image_->starts[i] + 150);
    // The first track is 1 and the last is the track count, matching the image.
    ASSERT_TRUE(discid_put(put, 1, int(image_->disc.tracks.size()), offsets.data()));
    std::string want = std::string(discid_get_id(put)) + " " + discid_get_freedb_id(put) +
                       "\nmcn " + image_->disc.catalog + "\n";
    discid_free(put);
    for (size_t i = 0; i < image_->disc.tracks.size(); ++i)
        want += "isrc " + std::to_string(i + 1) + " " + image_->disc.tracks[i].isrc + "\n";
    EXPECT_EQ(discidRead(drive(), device()), want);
}

TEST_F(Peers, AnEmptyDriveIsAnEmptyDriveToEveryPeer) {
    REQUIRE_PEER("cd-info", "libcdio-utils");
    REQUIRE_PEER("cd-paranoia", "cd-paranoia");
    // The drive is empty in two ways: through the explicit no-disc variable, and through an empty
    // image path, which try_emplace in drive() keeps.
    for (const auto& vars :
         {drive({{"VEXCORD_EMU_NO_DISC", "1"}}), drive({{"VEXCORD_EMU_IMAGE", ""}})}) {
        const PeerRun info = run({"cd-info", "--no-header", "--no-cddb", device()}, vars);
        EXPECT_NE(info.exitCode, 0);
        EXPECT_NE((info.out + info.err).find("No medium found"), std::string::npos)
            << info.out << info.err;
        PeerRun rip;
        paranoia(1, vars, {}, &rip);
        EXPECT_NE(rip.exitCode, 0);
        // rfind with position 0 is 0 only when the output starts with that text.
        EXPECT_EQ(discidRead(vars, device()).rfind("failed: cannot read table of contents", 0), 0u);
    }
}

TEST_F(Peers, OtherPathsPassThrough) {
    REQUIRE_PEER("cd-info", "libcdio-utils");
    // The image itself, read by libcdio's own image driver with the preload in place.
    const PeerRun r = run(
        {"cd-info", "--no-header", "--no-cddb", "--no-device-info", "-i", image_->cue}, drive());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A lead-out row "170: " shows that cd-info read the cue through its own image driver.
    EXPECT_NE(r.out.find("170: "), std::string::npos) << r.out;
    const PeerRun stat = run({"stat", "-c", "%F %t:%T", device()}, drive());
    // %t:%T prints the major and minor numbers in hex; the device must appear as a block special
    // file with major b and minor 7.
    EXPECT_EQ(stat.out, "block special file b:7\n") << stat.err;
    const PeerRun other = run({"stat", "-c", "%F", image_->cue}, drive());
    EXPECT_EQ(other.out, "regular file\n");
}

// A broken image makes the device refuse to open, with the reason on standard error.
TEST_F(Peers, ABrokenImageFailsToOpenWithTheReason) {
    REQUIRE_PEER("cd-info", "libcdio-utils");
    const std::string bad = out("bad.cue");
    std::ofstream(bad) << "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:99:00\n";
    const PeerRun r =
        run({"cd-info", "--no-header", "--no-cddb", device()}, drive({{"VEXCORD_EMU_IMAGE", bad}}));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("bad.cue: cue line 3: bad time 00:99:00"), std::string::npos) << r.err;
    // A non-numeric offset must also stop the device from opening, with an error that names the
    // variable.
    const PeerRun offset = run({"cd-info", "--no-header", "--no-cddb", device()},
                               drive({{"VEXCORD_EMU_OFFSET", "lots"}}));
    EXPECT_NE(offset.exitCode, 0);
    EXPECT_NE(offset.err.find("VEXCORD_EMU_OFFSET"), std::string::npos) << offset.err;
}

} // namespace

// "--read-discid PATH": libdiscid's view of a drive, printed for the test that started it.
int main(int argc, char** argv) {
    // Child mode for discidRead. It prints the ids, the MCN and one line per track ISRC in exactly
    // the form the libdiscid test builds as want, and on failure prints libdiscid's message and
    // exits with 1.
    if (argc == 3 && std::strcmp(argv[1], "--read-discid") == 0) {
        DiscId* d = discid_new();
        if (!discid_read(d, argv[2])) {
            std::printf("%s\n", discid_get_error_msg(d));
            return 1;
        }
        std::printf("%s %s\nmcn %s\n", discid_get_id(d), discid_get_freedb_id(d),
                    discid_get_mcn(d));
        for (int t = discid_get_first_track_num(d); t <= discid_get_last_track_num(d); ++t)
            std::printf("isrc %d %s\n", t, discid_get_track_isrc(d, t));
        discid_free(d);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Without --read-discid, the binary runs the tests as usual.
    return RUN_ALL_TESTS();
}
