// vkxx-tool demo-sound OUTDIR: synthesises the demo game's music, sound
// effects, system sounds and voices and writes them as Ogg Vorbis files.
// Everything is computed from fixed note lists, so every build writes the
// same sounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tools/Tool.h"
#include "tools/lib/OggEncoder.h"

namespace {

// Generators turn seconds into frame numbers with this rate, and EncodeOgg gives the same rate to
// the encoder, so pitch and length survive in the file.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Stereo samples, interleaved left and right.
struct Sound {
    std::vector<float> samples;
    // The frame count is cut to a whole number before doubling, so the buffer holds complete left
    // and right pairs; 4.0 seconds gives 88200 frames, or 176400 floats.
    explicit Sound(double seconds) : samples(size_t(seconds * kRate) * 2, 0.0f) {}
    size_t Frames() const { return samples.size() / 2; }
    // Mixes into what is already there, which lets notes overlap. Frames past the end are dropped,
    // so callers may let a tail run over the buffer. Nothing is clamped here; the gains have to
    // keep the sum in range.
    void Add(size_t frame, float left, float right)
    {
        if (frame >= Frames()) return;
        samples[frame * 2] += left;
        samples[frame * 2 + 1] += right;
    }
};

// Twelve steps double the frequency: note 69 gives 440 Hz and note 81 gives 880 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A soft plucked tone: a few harmonics under an attack-decay envelope.
void Tone(Sound& s, double start, double length, double hz, float gain, float pan = 0.0f, double brightness = 0.5)
{
    const size_t first = size_t(start * kRate), count = size_t(length * kRate);
    // Panning only lowers the far side: at -0.4 the left keeps the full gain and the right gets
    // 0.6 of it.
    const float l = gain * (1.0f - std::max(0.0f, pan)), r = gain * (1.0f + std::min(0.0f, pan));
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // The 10 ms rise avoids a click at the start. The decay is scaled by the length, so a
        // short or long tone alike has fallen to about 5 percent when it stops.
        const double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t / length);
        const double w = 2 * kPi * hz * t;
        const double v = (std::sin(w) + brightness * 0.5 * std::sin(2 * w) + brightness * 0.25 * std::sin(3 * w)) * env;
        s.Add(first + i, float(v) * l, float(v) * r);
    }
}

// A slow pad chord: detuned sines that swell in and out.
void Pad(Sound& s, double start, double length, const std::vector<int>& notes, float gain)
{
    const size_t first = size_t(start * kRate), count = size_t(length * kRate);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // Half a sine wave: silent at both ends and full in the middle, so one bar's chord gives
        // way to the next without a jump.
        const double env = std::sin(kPi * std::min(1.0, t / length));
        double v = 0;
        // The second sine is 0.3 percent sharp and beats slowly against the first; at 440 Hz the
        // pair drifts about 1.3 times a second.
        for (int n : notes) v += std::sin(2 * kPi * NoteHz(n) * t) + std::sin(2 * kPi * NoteHz(n) * 1.003 * t);
        // Dividing by the number of sines keeps the level within the gain however many notes the
        // chord has. The chord must have at least one note.
        v *= env / double(notes.size() * 2);
        s.Add(first + i, float(v) * gain, float(v) * gain);
    }
}

// The chords alone set the length of the piece; the melody is read four entries per chord.
struct Song {
    double beat;                          // seconds per beat
    std::vector<std::vector<int>> chords; // one chord a bar (four beats), root first
    std::vector<int> melody;              // one note a beat, 0 a rest
};

// Four beats a bar: the pad holds the chord, the arpeggio walks it in
// eighths, the bass plays the root, the melody one note a beat.
Sound Music(const Song& song)
{
    const double bar = song.beat * 4;
    // A title bar is 4 beats of 0.5 seconds, so its 8 chords give 16 seconds. The last arpeggio
    // note outlasts its bar, and Add cuts it off at the end of the buffer.
    Sound s(bar * double(song.chords.size()));
    for (size_t b = 0; b < song.chords.size(); ++b) {
        const auto& chord = song.chords[b];
        const double t0 = bar * double(b);
        Pad(s, t0, bar, chord, 0.10f);
        Tone(s, t0, bar * 0.9, NoteHz(chord[0] - 12), 0.22f, 0.0f, 0.3);
        for (int e = 0; e < 8; ++e) {
            // The index wraps round the chord and the second half of the bar goes up an octave:
            // 60, 64, 67 is played as 60, 64, 67, 60, 76, 79, 72, 76.
            const int note = chord[size_t(e) % chord.size()] + (e >= 4 ? 12 : 0);
            Tone(s, t0 + song.beat * 0.5 * e, song.beat * 0.9, NoteHz(note), 0.07f, e % 2 ? 0.4f : -0.4f, 0.7);
        }
        for (int q = 0; q < 4; ++q) {
            const size_t i = b * 4 + size_t(q);
            // A melody shorter than the chords simply leaves the remaining beats without a tune.
            if (i < song.melody.size() && song.melody[i])
                Tone(s, t0 + song.beat * q, song.beat * 1.6, NoteHz(song.melody[i]), 0.16f, 0.1f, 0.6);
        }
    }
    return s;
}

// Noise from a fixed sequence.
struct Noise {
    uint32_t state = 12345;
    float Next()
    {
        // Unsigned arithmetic wraps at 32 bits, which is part of the sequence; equal seeds give
        // equal noise.
        state = state * 1664525u + 1013904223u;
        // Takes the upper 24 bits and centres them on zero, giving values from -1 up to just below
        // 1.
        return float(int32_t(state >> 8) - 0x800000) / float(0x800000);
    }
};

Sound Knock()
{
    Sound s(0.9);
    Noise n;
    for (int k = 0; k < 3; ++k) {
        // The knocks start at 0.05, 0.27 and 0.49 seconds, and the rest of the 0.9 seconds is
        // silence.
        const size_t first = size_t((0.05 + k * 0.22) * kRate);
        float low = 0;
        for (size_t i = 0; i < size_t(0.12 * kRate); ++i) {
            const double t = double(i) / kRate;
            // A one-pole low-pass: each step moves 8 percent of the way to the new noise value,
            // leaving only the dull part of the noise.
            low += (n.Next() - low) * 0.08f;
            const float v = float((std::sin(2 * kPi * 140 * t) * 0.6 + low * 3.0) * std::exp(-40.0 * t));
            s.Add(first + i, v * 0.7f, v * 0.7f);
        }
    }
    return s;
}

// The school chime: four bell notes.
Sound Chime()
{
    Sound s(4.0);
    const int notes[] = {76, 72, 74, 67};
    for (int k = 0; k < 4; ++k) {
        const double hz = NoteHz(notes[k]);
        const size_t first = size_t(k * 0.7 * kRate);
        // Each bell rings for 1.8 seconds but the next is struck after 0.7, so they overlap and
        // sum in Add. The last runs from 2.1 to 3.9 seconds and fits the buffer.
        for (size_t i = 0; i < size_t(1.8 * kRate); ++i) {
            const double t = double(i) / kRate;
            // The upper partials are not whole multiples of the base frequency, which makes the
            // tone sound like metal and not like a string.
            const double v = (std::sin(2 * kPi * hz * t) + 0.4 * std::sin(2 * kPi * hz * 2.76 * t) +
                              0.2 * std::sin(2 * kPi * hz * 5.4 * t)) *
                             std::exp(-2.2 * t) * 0.25;
            s.Add(first + i, float(v), float(v));
        }
    }
    return s;
}

// Wind: filtered noise that swells; loops without a seam because it starts
// and ends quiet.
Sound Wind()
{
    Sound s(6.0);
    Noise n;
    // Left and right have their own filters and take alternate noise values, so the two channels
    // differ and the wind sounds wide.
    float a = 0, b = 0;
    for (size_t i = 0; i < s.Frames(); ++i) {
        const double t = double(i) / kRate;
        a += (n.Next() - a) * 0.02f;
        b += (n.Next() - b) * 0.03f;
        // The level starts at 0.25, peaks at 0.65 after 3 seconds and is back at 0.25 at 6; the
        // period has to equal the length of the sound.
        const float env = float(0.25 + 0.2 * std::sin(2 * kPi * t / 6.0 - kPi / 2) + 0.2);
        s.Add(i, a * env * 2.0f, b * env * 2.0f);
    }
    return s;
}

Sound Blip(const std::vector<int>& notes, double step)
{
    // The last note starts one step before the end of the note list and lasts 0.25 seconds, so the
    // extra 0.3 leaves room for its whole tail.
    Sound s(step * double(notes.size()) + 0.3);
    for (size_t k = 0; k < notes.size(); ++k) Tone(s, step * double(k), 0.25, NoteHz(notes[k]), 0.25f, 0.0f, 0.4);
    return s;
}

// A voice-like murmur: a pulse through two resonances, one syllable after
// another, with the pitch of the speaker and a falling intonation.
Sound Voice(double pitch, int syllables, uint32_t seed)
{
    const double syllable = 0.16;
    Sound s(syllable * syllables + 0.25);
    Noise n;
    n.state = seed;
    const double vowels[5][2] = {{800, 1200}, {350, 2000}, {300, 2300}, {450, 1000}, {500, 1800}};
    // Carried on from syllable to syllable, so the pulse train does not restart at each one.
    double phase = 0;
    for (int k = 0; k < syllables; ++k) {
        // The vowel comes from the state before it is advanced, so the seed itself picks the first
        // one: 7919 >> 9 is 15, and 15 % 5 selects entry 0.
        const auto& f = vowels[(n.state >> 9) % 5];
        n.Next();
        const size_t first = size_t(k * syllable * kRate);
        double y1[2] = {0, 0}, y2[2] = {0, 0};
        for (size_t i = 0; i < size_t(syllable * kRate); ++i) {
            const double t = double(i) / kRate;
            // The pitch falls step by step from 1.1 times the base towards 0.9, with a 5 Hz
            // vibrato of 5 percent on top.
            const double hz = pitch * (1.1 - 0.2 * double(k) / syllables) * (1.0 + 0.05 * std::sin(2 * kPi * 5 * t));
            phase += hz / kRate;
            const double pulse = phase - std::floor(phase) < 0.08 ? 1.0 : 0.0;
            // Fades each syllable to silence at both ends, which hides the resonators being reset
            // between syllables.
            const double env = std::sin(kPi * t / syllable);
            double out = 0;
            for (int r = 0; r < 2; ++r) {
                // Two-pole resonator at formant f[r].
                const double w = 2 * kPi * f[r] / kRate, rad = 0.97;
                // The radius must stay below 1, or the feedback would grow without limit instead
                // of ringing out.
                const double y = pulse + 2 * rad * std::cos(w) * y1[r] - rad * rad * y2[r];
                y2[r] = y1[r];
                y1[r] = y;
                out += y * (r == 0 ? 0.06 : 0.03);
            }
            s.Add(first + i, float(out * env), float(out * env));
        }
    }
    return s;
}

bool EncodeOgg(const Sound& sound, std::vector<uint8_t>& out)
{
    OggEncodeOptions o;
    // Must match the interleaved left and right layout of Sound.
    o.channels = 2;
    o.rate = kRate;
    o.quality = 0.2f;
    // A constant stream serial keeps the output the same from run to run.
    o.serial = 20260101;
    return EncodeOggVorbis(sound.samples, o, out);
}

// Title: calm, in C major.
const Song kTitleSong{0.5,
                      {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {60, 64, 67}, {57, 60, 64}, {53, 57, 60},
                       {55, 59, 62}},
                      {76, 0, 74, 72, 72, 0, 69, 0, 69, 71, 72, 74, 74, 0, 0, 0, 76, 0, 79, 77, 76, 0, 72, 0, 69, 72,
                       74, 72, 71, 0, 0, 0}};
// Daytime: brighter and quicker, in F major.
const Song kDaySong{0.4,
                    {{65, 69, 72}, {62, 65, 69}, {70, 74, 77}, {72, 76, 79}, {65, 69, 72}, {62, 65, 69}, {70, 74, 77},
                     {72, 76, 79}},
                    {77, 79, 81, 0, 81, 79, 77, 74, 74, 0, 77, 0, 79, 81, 82, 84, 81, 0, 79, 77, 77, 0, 74, 72, 74, 77,
                     79, 77, 76, 0, 0, 0}};
// Night: slow, in A minor.
const Song kNightSong{0.7,
                      {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}, {52, 56, 59},
                       {57, 60, 64}},
                      {72, 0, 71, 69, 69, 0, 0, 67, 72, 0, 74, 76, 74, 0, 0, 0, 76, 0, 74, 72, 72, 0, 71, 69, 71, 0,
                       68, 0, 69, 0, 0, 0}};

// The name becomes the file name, and its first letter also picks the pitch of the speaker.
struct VoiceLine {
    const char* name;
    int syllables;
};
// The voices the script speaks: "ha" is 春香 (higher), "mi" is 湊.
const VoiceLine kVoices[] = {{"ha0001", 7}, {"ha0002", 9},  {"ha0003", 6}, {"ha0004", 8}, {"ha0005", 10},
                             {"ha0006", 7}, {"ha0007", 8},  {"mi0001", 6}, {"mi0002", 8}, {"mi0003", 7},
                             {"mi0004", 9}, {"mi0005", 6},  {"mi0006", 8}};

int DemoSoundCommand(const ToolArgs& args)
{
    if (args.size() != 1) return ToolFail("usage: demo-sound OUTDIR");
    const std::string root = args[0];
    struct Item {
        std::string path;
        Sound sound;
    };
    // All sounds are computed in memory before the first folder or file is made.
    std::vector<Item> items;
    items.push_back({"bgm/bgm01.ogg", Music(kTitleSong)});
    items.push_back({"bgm/bgm02.ogg", Music(kDaySong)});
    items.push_back({"bgm/bgm03.ogg", Music(kNightSong)});
    items.push_back({"se/se_knock.ogg", Knock()});
    items.push_back({"se/se_chime.ogg", Chime()});
    items.push_back({"se/se_wind.ogg", Wind()});
    items.push_back({"se/done.ogg", Blip({76, 83}, 0.07)});
    items.push_back({"se/cancel.ogg", Blip({72, 65}, 0.07)});
    items.push_back({"se/check.ogg", Blip({88}, 0.05)});
    items.push_back({"se/achievement.ogg", Blip({72, 76, 79, 84}, 0.09)});
    uint32_t seed = 1;
    for (const VoiceLine& v : kVoices) {
        const double pitch = v.name[0] == 'h' ? 250.0 : 140.0;
        // The seed follows the position in kVoices, so inserting a line or changing the order
        // alters the sound of the voices after it; append new ones at the end.
        items.push_back({std::string("voice/") + v.name + ".ogg", Voice(pitch, v.syllables, seed++ * 7919u)});
    }
    // The empty entry makes the root itself and has to come before the folders inside it.
    for (const char* folder : {"", "/bgm", "/se", "/voice"})
        if (!platform::CreateDirectory(WideFromUtf8(root + folder))) return ToolFail(root + folder + ": cannot make the folder");
    // Stops at the first failure; files written before it stay in place.
    for (const Item& item : items) {
        std::vector<uint8_t> bytes;
        if (!EncodeOgg(item.sound, bytes)) return ToolFail(item.path + ": cannot encode");
        if (!platform::WriteFileAtomic(WideFromUtf8(root + "/" + item.path), bytes))
            return ToolFail(item.path + ": cannot write");
    }
    std::printf("demo-sound: %zu files\n", items.size());
    return 0;
}

} // namespace

VKXX_TOOL_COMMAND("demo-sound", "OUTDIR   synthesise the demo game's music, effects and voices (bgm/, se/, voice/)",
                  DemoSoundCommand);
