// The Ogg Vorbis decoder on arbitrary bytes: open, count, decode every chunk,
// rewind and decode again. Reads go through a bounded resource handle; the
// input's file is removed when the input is done.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/ResourceManager.h"
#include "platform/Text.h"
#include "media/OggVorbisDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/vkxx-ogg-fuzz-" + std::to_string(getpid()) + ".ogg";
    struct RemoveAtEnd {
        const std::string& path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{path};
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ResourceHandle handle;
    if (!handle.Open(ResourceEntry{WideFromUtf8(path), -1, 0})) return 0;
    OggVorbisDecoder decoder;
    if (!decoder.Open(&handle)) return 0;
    (void)decoder.TotalSamples();
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t* pcm = nullptr;
        uint32_t bytes = 0;
        while (decoder.Decode(pcm, bytes)) {
            if (bytes > OggVorbisDecoder::kChunkBytes) __builtin_trap();
            decoder.Consume();
        }
        decoder.Rewind();
    }
    return 0;
}
