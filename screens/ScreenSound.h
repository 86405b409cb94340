#pragma once
// The sounds that screens and modes start: the interface sounds of the
// sound-effect bank ("check" on hovering a new element, "done" on a decision,
// "cancel" on backing out of a panel) and the music a mode plays on entry.
// Both go through hooks that the core points at the players; with no hook
// set nothing plays. Tests set recording hooks.
#include <functional>
#include <string_view>

namespace screen_sound {
inline constexpr char16_t kCheck[] = u"check";
inline constexpr char16_t kDone[] = u"done";
inline constexpr char16_t kCancel[] = u"cancel";
} // namespace screen_sound

using SystemSoundHook = std::function<void(std::u16string_view name)>;
// name, crossfade in seconds, looping.
using MusicHook = std::function<void(std::u16string_view name, float crossfade, bool loop)>;

void PlaySystemSound(std::u16string_view name);
// Starts background music; the same music still playing goes on undisturbed
// (the player's rule). An empty name plays nothing.
void PlayMusic(std::u16string_view name, float crossfade, bool loop);

// Replace the hooks (empty: silence); each returns the previous hook.
SystemSoundHook SetSystemSoundHook(SystemSoundHook hook);
MusicHook SetMusicHook(MusicHook hook);
