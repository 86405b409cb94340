#pragma once
// Ogg Vorbis streams written with libvorbis's encoder: the demo game's
// sounds and the audio tests' fixtures.
#include <cstdint>
#include <vector>

struct OggEncodeOptions {
    int channels = 1;
    int rate = 44100;
    float quality = 0.3f;        // libvorbis's VBR quality, -0.1 to 1
    int serial = 1234;           // the logical stream's serial number
    int64_t lastGranule = -1;    // >= 0: written into the last page instead of the true one
};

// Samples interleaved by channel, -1 to 1 (values outside are clamped).
// False when the encoder does not take the format.
bool EncodeOggVorbis(const std::vector<float>& samples, const OggEncodeOptions& options, std::vector<uint8_t>& out);
