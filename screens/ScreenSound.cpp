/*
 * Keeps one replaceable callback for interface sounds and one for music, and passes each play
 * request on only while the matching callback is set.
 */
#include "screens/ScreenSound.h"

#include <utility>

namespace {

// A function-local static is built on first use, so a caller in another file's static
// initialisation still finds it ready.
SystemSoundHook& SoundHook()
{
    static SystemSoundHook hook;
    return hook;
}

MusicHook& MusicHookSlot()
{
    static MusicHook hook;
    return hook;
}

} // namespace

void PlaySystemSound(std::u16string_view name)
{
    if (SoundHook()) SoundHook()(name);
}

void PlayMusic(std::u16string_view name, float crossfade, bool loop)
{
    if (!name.empty() && MusicHookSlot()) MusicHookSlot()(name, crossfade, loop);
}

SystemSoundHook SetSystemSoundHook(SystemSoundHook hook) { return std::exchange(SoundHook(), std::move(hook)); }

MusicHook SetMusicHook(MusicHook hook) { return std::exchange(MusicHookSlot(), std::move(hook)); }
