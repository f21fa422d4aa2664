// vexcord-ffmpeg-encoders LIST-FILE: learns the encoder names of the FFmpeg in use and
// keeps them in LIST-FILE, so that the program itself need not load FFmpeg to know them.

#include <cstdio>

#include "platform/ffmpeg_encoder_names.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIST-FILE\n", vx::kFfmpegEncodersHelper);
        return 2;
    }
    vx::FfmpegEncoderNames names(argv[1]);
    return names.AskModuleHere() ? 0 : 1;
}
