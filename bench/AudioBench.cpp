// Decoding a 60 s stereo Ogg Vorbis file through the static track and the
// streamed track's decoder path, against libvorbis's plain loops (ov_read,
// and vorbis_synthesis over libogg) on the same file, in one run (the ratios are printed as counters; the
// target is within 1.05x). And the software mixer: 16 playing buffers mixed
// for 10 s of output, as a share of real time. The input is encoded at run
// time; nothing is read from the source tree.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "media/AudioTrackOgg.h"
#include "media/OggFixture.h"   // tests/media: the fixture encoder
#include "media/SoundDevice.h"
#include "platform/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The 60 s stereo file, written once per run and removed at exit.
struct BenchFile {
    std::filesystem::path path;
    BenchFile()
    {
        OggOptions o;
        o.channels = 2;
        o.frames = 60 * 44100;
        const std::vector<uint8_t> ogg = EncodeOgg(o);
        path = std::filesystem::temp_directory_path() / ("vkxx_bench_" + std::to_string(getpid()) + ".ogg");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(ogg.data(), 1, ogg.size(), f);
            std::fclose(f);
        }
    }
    ~BenchFile() { std::filesystem::remove(path); }
    ResourceHandle Handle() const
    {
        ResourceHandle h;
        h.Open(ResourceEntry{WideFromUtf8(path.string()), -1, 0});
        return h;
    }
};

const BenchFile& File()
{
    static BenchFile file;
    return file;
}

// libvorbisfile's decode loop into 16-bit little-endian PCM; the bytes decoded.
uint64_t DecodeReference(const std::filesystem::path& path)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return 0;
    char pcm[4096];
    int section = 0;
    uint64_t total = 0;
    for (;;) {
        const long n = ov_read(&vf, pcm, sizeof pcm, 0, 2, 1, &section);
        if (n <= 0) break;
        total += uint64_t(n);
        benchmark::DoNotOptimize(pcm);
    }
    ov_clear(&vf);
    return total;
}

// libvorbis's synthesis loop over libogg, reading the file in 4096-byte
// pieces, with the same 16-bit conversion as our decoder; the bytes decoded.
uint64_t DecodeSynthesis(const std::filesystem::path& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    ogg_sync_state oy;
    ogg_stream_state os;
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_sync_init(&oy);
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
    bool stream = false, synthesis = false, eos = false;
    int headers = 0;
    uint64_t total = 0;
    int16_t out[4096];
    while (!eos) {
        ogg_page og;
        while (ogg_sync_pageout(&oy, &og) != 1) {
            char* buffer = ogg_sync_buffer(&oy, 4096);
            const size_t n = std::fread(buffer, 1, 4096, f);
            if (n == 0) {
                eos = true;
                break;
            }
            ogg_sync_wrote(&oy, long(n));
        }
        if (eos) break;
        if (!stream) {
            ogg_stream_init(&os, ogg_page_serialno(&og));
            stream = true;
        }
        ogg_stream_pagein(&os, &og);
        ogg_packet op;
        while (ogg_stream_packetout(&os, &op) == 1) {
            if (headers < 3) {
                if (vorbis_synthesis_headerin(&vi, &vc, &op) < 0) eos = true;
                if (++headers == 3) {
                    vorbis_synthesis_init(&vd, &vi);
                    vorbis_block_init(&vd, &vb);
                    synthesis = true;
                }
                continue;
            }
            if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
            float** pcm;
            int frames;
            while ((frames = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
                const int channels = vi.channels;
                const int take = std::min(frames, 4096 / channels);
                for (int i = 0; i < take; ++i)
                    for (int c = 0; c < channels; ++c) out[i * channels + c] = OggVorbisDecoder::ToSample(pcm[c][i]);
                benchmark::DoNotOptimize(out);
                total += uint64_t(take) * uint64_t(channels) * 2;
                vorbis_synthesis_read(&vd, take);
            }
        }
        if (ogg_page_eos(&og)) eos = true;
    }
    if (synthesis) {
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
    }
    if (stream) ogg_stream_clear(&os);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ogg_sync_clear(&oy);
    std::fclose(f);
    return total;
}

// The whole file into a static buffer.
uint64_t DecodeStatic()
{
    CAudioTrackStatic_OGG track;
    if (track.Load(File().Handle()) != kSoundOk) return 0;
    return track.Buffer()->Size();
}

// The streamed track's path: its stream opened (with the length scan), then
// chunk by chunk written round a four-block buffer as its decoder thread
// does, without the waits for playback.
uint64_t DecodeStreamed()
{
    CAudioTrack_OGG track;
    ResourceHandle handle = File().Handle();
    platform::PcmFormat format;
    uint64_t length = 0;
    if (!track.OpenStream(&handle, format, length)) return 0;
    std::shared_ptr<platform::SoundBuffer> ring;
    if (GetSoundDevice().CreateSoundBuffer8(format, format.BytesPerSecond() * 4, kStreamBufferFlags, ring) != kSoundOk)
        return 0;
    // The same decoder as the track embeds, from the entry's start.
    OggVorbisDecoder decoder;
    if (!handle.Seek(0) || !decoder.Open(&handle)) return 0;
    decoder.Rewind();
    const uint8_t* pcm = nullptr;
    uint32_t bytes = 0;
    uint64_t total = 0;
    while (decoder.Decode(pcm, bytes)) {
        ring->Write(uint32_t(total % ring->Size()), pcm, bytes);
        total += bytes;
        decoder.Consume();
    }
    return total;
}

void OggDecode60sStereo(benchmark::State& state)
{
    ProcessWide<SoundDevice>::Reset();
    GetSoundDevice().Attach(platform::SoundOutput::OpenNull(false));
    double vorbisfile = 0, synthesis = 0, statics = 0, streamed = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        bytes = DecodeReference(File().path);
        vorbisfile += Seconds(t);
        t = Clock::now();
        if (DecodeSynthesis(File().path) != bytes) state.SkipWithError("the two reference loops differ");
        synthesis += Seconds(t);
        t = Clock::now();
        if (DecodeStatic() == 0) state.SkipWithError("static track did not load");
        statics += Seconds(t);
        t = Clock::now();
        if (DecodeStreamed() == 0) state.SkipWithError("stream did not open");
        streamed += Seconds(t);
    }
    const double n = double(state.iterations());
    // Against the faster of the two plain loops.
    const double reference = std::min(vorbisfile, synthesis);
    state.counters["ov_read_ms"] = vorbisfile / n * 1000.0;
    state.counters["synthesis_ms"] = synthesis / n * 1000.0;
    state.counters["static_ms"] = statics / n * 1000.0;
    state.counters["streamed_ms"] = streamed / n * 1000.0;
    state.counters["static_ratio"] = statics / reference;
    state.counters["streamed_ratio"] = streamed / reference;
    std::fprintf(stderr,
                 "ogg decode 60 s stereo: ov_read %.1f ms, synthesis loop %.1f ms; static track %.1f ms (%.3fx), "
                 "streamed track %.1f ms (%.3fx) of the faster loop; target <= 1.05x\n",
                 vorbisfile / n * 1000.0, synthesis / n * 1000.0, statics / n * 1000.0, statics / reference,
                 streamed / n * 1000.0, streamed / reference);
    ProcessWide<SoundDevice>::Reset();
}
BENCHMARK(OggDecode60sStereo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// 16 buffers of several formats (rate conversion included), looping, with
// volumes and pans, mixed for 10 s of output.
void Mix16Tracks10s(benchmark::State& state)
{
    auto output = platform::SoundOutput::OpenNull(false);
    std::vector<std::shared_ptr<platform::SoundBuffer>> buffers;
    std::mt19937 random(7);
    for (int i = 0; i < 16; ++i) {
        const platform::PcmFormat format{uint16_t(i % 4 == 3 ? 1 : 2), i % 2 ? 22050u : 44100u, 16};
        auto b = output->CreateBuffer(format, format.BytesPerSecond() * 4);
        std::vector<uint8_t> noise(b->Size());
        for (auto& v : noise) v = uint8_t(random());
        b->Write(0, noise.data(), uint32_t(noise.size()));
        b->SetVolume(-600 * (i % 5));
        b->SetPan(-8000 + 1000 * i);
        b->Play(true);
        buffers.push_back(std::move(b));
    }
    constexpr uint32_t kFrames = 10 * 44100;
    constexpr uint32_t kPeriod = 1024;
    std::vector<int16_t> out(kPeriod * 2);
    double elapsed = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        for (uint32_t done = 0; done < kFrames; done += kPeriod) {
            output->MixFrames(out.data(), std::min(kPeriod, kFrames - done));
            benchmark::DoNotOptimize(out.data());
        }
        elapsed += Seconds(t);
    }
    const double share = elapsed / double(state.iterations()) / 10.0;
    state.counters["realtime_share"] = share;
    std::fprintf(stderr, "mixer: 16 tracks, 10 s of output in %.2f%% of real time\n", share * 100.0);
}
BENCHMARK(Mix16Tracks10s)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
