#pragma once
// A game folder with Ogg tones under bgm/, se/ and voice/, the configuration
// store, and the four players fresh for every test, on a null output that
// only the test mixes.
#include <string>
#include <string_view>
#include <vector>

#include "MediaTestSupport.h"
#include "base/Config.h"
#include "media/BgmPlayer.h"
#include "media/SoundEffectBank.h"
#include "media/SoundEffectPlayer.h"
#include "media/VoiceManager.h"
#include "platform/Text.h"

class PlayerTest : public NullDeviceTest {
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        ProcessWide<ConfigStore>::Reset();
        ProcessWide<CResourceManager>::Reset();
        ResetPlayers();
    }
    void TearDown() override
    {
        ResetPlayers();
        ProcessWide<CResourceManager>::Reset();
        ProcessWide<ConfigStore>::Reset();
        NullDeviceTest::TearDown();
    }
    static void ResetPlayers()
    {
        ProcessWide<BgmPlayer>::Reset();
        ProcessWide<SoundEffectPlayer>::Reset();
        ProcessWide<VoiceManager>::Reset();
        ProcessWide<SoundEffectBank>::Reset();
    }

    // A mono (or stereo) 44100 Hz tone as folder/name.ogg; the index is built
    // again on next use. Returns the PCM it decodes to.
    std::vector<int16_t> AddSound(std::u16string_view folder, std::u16string_view name, int64_t frames, int channels = 1)
    {
        OggOptions o;
        o.frames = frames;
        o.channels = channels;
        const std::vector<uint8_t> ogg = EncodeOgg(o);
        AddFile(folder, name, ogg);
        return DecodeBytes(ogg);
    }
    void AddFile(std::u16string_view folder, std::u16string_view name, const std::vector<uint8_t>& bytes)
    {
        game_.Write(std::u16string(folder) + u"/" + std::u16string(name) + u".ogg", bytes);
        ProcessWide<CResourceManager>::Reset();
    }
    // Parses configuration text; the voice manager reads its entries afresh.
    void Configure(std::string_view text)
    {
        ASSERT_TRUE(ParseConfigText(GetConfigStore(), text));
        ProcessWide<VoiceManager>::Reset();
    }
    static int32_t Level(CAudioTrack* track) { return track && track->Buffer() ? track->Buffer()->Volume() : 1; }
    // Mixes until the track has stopped playing (in steps of 10 ms).
    bool MixUntilStopped(CAudioTrack* track, uint32_t maxFrames = 10 * 44100)
    {
        for (uint32_t mixed = 0; track->IsPlaying() && mixed < maxFrames; mixed += 441) {
            MixLeft(441);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return WaitUntil([&] { return !track->IsPlaying(); });
    }

    TempDir game_;
    ScopedCurrentDir cwd_{game_.path()};
};
