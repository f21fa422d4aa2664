/*
 * Wraps an AvAudioEncoder and a libavformat output context so that 16-bit frames become packets
 * muxed into a file. Open builds everything in a fixed order: codec lookup, output context for the
 * named container, encoder open (told whether the container wants a global header), stream
 * parameters copied from the encoder, tags, file open, leading bytes, then the header. Write and
 * Finish refuse to run until the header is written, and every packet the encoder produces goes
 * through State::mux. Close, and a Finish that succeeds, drop the state, so any later Write or
 * Finish returns ACD_INVALID_PARAMETERS.
 */
#include "container_writer.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "av_audio_encoder.h"
#include "encode/acd_abi.h"

namespace vx {

// Owns everything Open creates. Its destructor closes the file if one was opened and frees the
// context, so an early return from Open leaves nothing open.
struct ContainerWriter::State {
    AVFormatContext* fmt = nullptr;
    AVStream* stream = nullptr;
    AvAudioEncoder encoder;
    bool headerWritten = false;

    ~State() {
        if (fmt) {
            if (fmt->pb)
                avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
    }

    // Packets come out in the encoder's time base, while avformat_write_header may have changed
    // the stream's time base, so timestamps are rescaled before muxing.
    int mux(AVPacket* packet) {
        av_packet_rescale_ts(packet, encoder.Context()->time_base, stream->time_base);
        packet->stream_index = stream->index;
        return av_interleaved_write_frame(fmt, packet) < 0 ? ACD_WRITE_ERROR : ACD_OK;
    }
};

ContainerWriter::ContainerWriter() = default;
ContainerWriter::~ContainerWriter() = default;

int ContainerWriter::Open(const std::string& path, const VxAvTarget& target,
                          const std::map<std::string, std::string>& metadata,
                          const std::vector<uint8_t>& leadingBytes) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    const AVCodec* codec = avcodec_find_encoder_by_name(target.codec);
    if (!codec)
        return ACD_ENCODER_ERROR;
    if (avformat_alloc_output_context2(&s.fmt, nullptr, target.container, path.c_str()) < 0)
        return ACD_ENCODER_ERROR;
    AvAudioSettings settings;
    settings.bitRate = target.audio.bitRate;
    settings.sampleRate = target.audio.sampleRate;
    settings.channels = target.audio.channels;
    settings.channelPick = target.audio.channelPick;
    // Containers with AVFMT_GLOBALHEADER need the codec set-up in extradata rather than in the
    // packets, so the encoder is told before it opens.
    settings.globalHeader = s.fmt->oformat->flags & AVFMT_GLOBALHEADER;
    if (const int rc = s.encoder.Open(codec, settings); rc != ACD_OK)
        return rc;
    s.stream = avformat_new_stream(s.fmt, nullptr);
    if (!s.stream || avcodec_parameters_from_context(s.stream->codecpar, s.encoder.Context()) < 0)
        return ACD_OUT_OF_MEMORY;
    // Only a starting value. The muxer can replace it while writing the header, which mux accounts
    // for.
    s.stream->time_base = s.encoder.Context()->time_base;
    for (const auto& [key, value] : metadata)
        if (!value.empty())
            av_dict_set(&s.fmt->metadata, key.c_str(), value.c_str(), 0);
    // Keeps the muxer from writing its own version tags, so the output depends only on the input
    // and the settings.
    s.fmt->flags |= AVFMT_FLAG_BITEXACT;

    if (avio_open(&s.fmt->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return ACD_FILE_CREATION_ERROR;
    // These bytes are written raw before avformat_write_header runs, so they come before the
    // container's first byte.
    if (!leadingBytes.empty())
        avio_write(s.fmt->pb, leadingBytes.data(), static_cast<int>(leadingBytes.size()));
    AVDictionary* options = nullptr;
    if (std::string(target.container) == "aiff" && s.fmt->metadata)
        av_dict_set(&options, "write_id3v2", "1", 0); // AIFF's own chunks hold only four tags
    const int headerRc = avformat_write_header(s.fmt, &options);
    av_dict_free(&options);
    // An I/O error already recorded on pb means the header could not be written to the file. Any
    // other failure means the muxer refused the set-up.
    if (headerRc < 0)
        return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_ENCODER_ERROR;
    s.headerWritten = true;
    // avio buffers its writes, and their failures only show in pb->error, so that flag is checked
    // even after a header that succeeded.
    return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_OK;
}

int ContainerWriter::Write(const int16_t* frames, size_t frameCount) {
    if (!s_ || !s_->headerWritten)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    const int rc = s.encoder.Write(frames, frameCount, [&](AVPacket* p) { return s.mux(p); });
    if (rc != ACD_OK)
        return rc;
    return s.fmt->pb->error ? ACD_WRITE_ERROR : ACD_OK;
}

int ContainerWriter::Finish() {
    if (!s_ || !s_->headerWritten)
        return ACD_INVALID_PARAMETERS;
    State& s = *s_;
    if (const int rc = s.encoder.Flush([&](AVPacket* p) { return s.mux(p); }); rc != ACD_OK)
        return rc;
    if (av_write_trailer(s.fmt) < 0)
        return ACD_WRITE_ERROR;
    // Flushing before reading pb->error makes failures of the last buffered bytes visible.
    avio_flush(s.fmt->pb);
    const bool failed = s.fmt->pb->error != 0;
    // Closing can fail too. On any failure s_ is kept, and its destructor frees the context later.
    if (avio_closep(&s.fmt->pb) < 0 || failed)
        return ACD_WRITE_ERROR;
    s_.reset();
    return ACD_OK;
}

void ContainerWriter::Close() {
    s_.reset();
}

} // namespace vx
