#pragma once
// A CD recorder in software, behind the same transport as real drives: an MMC target that
// holds one disc (a blank CD-R or CD-RW of a given capacity, or the disc closed by an
// earlier session) and writes a closed session out as a BIN/CUE image. Replies, sense
// data and the order of a session-at-once recording are those of an MMC drive; options of
// its name inject faults.
//
// Its state between runs is its files alone: PATH.cue present means a closed disc.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cd/virtual_disc_image.h"
#include "cd/virtual_recorder_options.h"
#include "platform/safe_file.h"
#include "platform/scsi_transport.h"

namespace vx {

class VirtualRecorder final : public ScsiTransport {
public:
    // Opens "virtual:PATH?options"; a relative PATH is taken from the current folder.
    // Null with the reason in error when the name does not parse.
    static std::unique_ptr<VirtualRecorder> Open(const std::string& name, std::string* error);

    ~VirtualRecorder() override;

    ScsiResult Execute(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction,
                       uint8_t* buffer, size_t length, unsigned timeoutMs) override;
    const std::string& Name() const override { return name_; }
    bool IsVirtual() const override { return true; }

    const VirtualRecorderOptions& Options() const { return options_; }
    const VirtualImagePaths& Paths() const { return paths_; }

private:
    // What a command answers: good with data for the host, or sense.
    struct Answer {
        bool good = true;
        SenseCode sense;
        std::vector<uint8_t> data;
        std::string note; // a host-side reason behind the sense, passed on as the error text
    };
    struct Session;
    struct Out {
        const uint8_t* data;
        size_t size;
    };

    VirtualRecorder(std::string name, VirtualRecorderOptions options);

    static Answer fail(SenseCode sense, std::string note = {});
    Answer dispatch(const uint8_t* cdb, size_t cdbLength, ScsiDirection direction, Out out);

    ImageState disc(DiscLayout& layout);
    Answer inquiry(const uint8_t* cdb);
    Answer modeSense(const uint8_t* cdb);
    Answer modeSelect(const uint8_t* cdb, Out out, bool tenByte);
    Answer readCapacity();
    Answer readDiscInformation();
    Answer readTrackInformation(const uint8_t* cdb);
    Answer readToc(const uint8_t* cdb);
    Answer readBufferCapacity();
    Answer setCdSpeed(const uint8_t* cdb);
    Answer sendCueSheet(Out out);
    Answer write(const uint8_t* cdb, Out out);
    Answer synchronizeCache();
    Answer blank(const uint8_t* cdb);

    std::vector<uint8_t> capabilitiesPage() const;
    uint16_t maxWriteSpeed() const;
    int32_t leadInStart() const;
    Answer closeSession(Session& session);

    const std::string name_;
    const VirtualRecorderOptions options_;
    const VirtualImagePaths paths_;
    std::mutex mutex_; // one command at a time

    std::array<uint8_t, 52> writeParameters_{};
    uint16_t writeSpeed_ = 0;
    uint32_t notReadyLeft_ = 0;
    std::unique_ptr<Session> session_;
};

} // namespace vx
