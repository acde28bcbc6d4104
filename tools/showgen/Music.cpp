/*
 * Synthesises the soundtrack in two passes. First every bar is scored from SECTIONS into a list of
 * notes. Then each note is rendered additively into float stereo buffers, which are limited, faded
 * and converted to interleaved 16-bit samples. Each voice is a small synth inside render: a kick
 * with a falling sine pitch, snare and hats from noise, a filtered saw bass, a pad of three
 * detuned saws, a triangle arpeggio and a square lead with vibrato. The random generator is seeded
 * once before rendering, so the noise repeats exactly as long as the notes are rendered in the
 * same order.
 */
#include "Music.h"

#include "core/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;
// 2.0 / 16 = 0.125 seconds.
constexpr double STEP = MUSIC_BAR_SECONDS / 16.0; // a sixteenth note

enum class Voice { Kick, Snare, Hat, Bass, Pad, Arp, Lead };

struct Note {
    Voice voice;
    double start;    // seconds
    double length;   // seconds, before the release
    int pitch;       // MIDI note number; drums ignore it
    float volume;
    float pan;       // -1 left .. 1 right
};

double frequency(int pitch)
{
    // Equal temperament with note 69 at 440 Hz, so note 57 gives 220 Hz.
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// Bars cycle through Am, F, C, G: the root and the chord's three notes.
struct Chord {
    int root;
    int notes[3];
};
// Chosen by bar % 4, so the progression repeats every four bars.
const Chord CHORDS[4] = {
    {45, {57, 60, 64}}, // A minor
    {41, {57, 60, 65}}, // F major
    {48, {55, 60, 64}}, // C major
    {43, {55, 59, 62}}, // G major
};

// The lead phrase over four bars: step (sixteenths), pitch, length in steps.
struct PhraseNote {
    int step;
    int pitch;
    int length;
};
// Steps 0 to 63 span four bars, and step / 16 gives the bar of the phrase a note belongs to.
const PhraseNote LEAD[] = {
    {0, 76, 4}, {4, 74, 2}, {6, 72, 2}, {8, 71, 4}, {12, 72, 4},
    {16, 69, 6}, {22, 72, 2}, {24, 74, 4}, {28, 72, 4},
    {32, 72, 4}, {36, 74, 2}, {38, 76, 2}, {40, 79, 6}, {46, 76, 2},
    {48, 74, 4}, {52, 71, 4}, {56, 74, 4}, {60, 71, 4},
};

// What plays in each bar: a table of sections.
struct Section {
    int firstBar;
    int lastBar;
    bool kick, snare, hats, bass, pad, arp, lead;
};
// The bar ranges are inclusive and run without gaps or overlap from 0 to 95, so each of the
// MUSIC_BARS bars is scored exactly once.
const Section SECTIONS[] = {
    {0, 1, false, false, true, false, true, false, false},   // intro
    {2, 3, false, false, true, false, true, true, false},
    {4, 11, true, false, true, true, true, false, false},    // groove
    {12, 19, true, true, true, true, true, true, true},      // theme
    {20, 25, false, false, true, false, true, true, true},   // break
    {26, 27, true, true, true, true, true, true, false},     // build
    {28, 33, true, true, true, true, true, true, true},      // theme again
    {34, 35, false, false, false, false, true, false, false}, // breath
    {36, 37, true, false, true, true, true, true, false},    // second part: build
    {38, 49, true, true, true, true, true, true, true},      // theme
    {50, 55, true, false, true, true, true, true, false},    // groove
    {56, 63, true, true, true, true, true, true, true},      // theme
    {64, 65, false, false, false, false, true, false, false}, // breath
    {66, 67, true, false, true, true, true, true, false},    // third part: build
    {68, 79, true, true, true, true, true, true, true},      // theme
    {80, 87, true, false, true, true, true, true, false},    // groove
    {88, 93, true, true, true, true, true, true, true},      // theme
    {94, 95, false, false, false, false, true, false, false}, // outro
};

void scoreBar(int bar, const Section& s, std::vector<Note>& notes)
{
    const double t0 = bar * MUSIC_BAR_SECONDS;
    const Chord& chord = CHORDS[bar % 4];
    for (int step = 0; step < 16; ++step) {
        double t = t0 + step * STEP;
        // The kick falls on every beat, at steps 0, 4, 8 and 12.
        if (s.kick && step % 4 == 0)
            notes.push_back({Voice::Kick, t, 0.4, 0, 1.0f, 0.0f});
        if (s.snare && (step == 4 || step == 12))
            notes.push_back({Voice::Snare, t, 0.25, 0, 0.7f, 0.1f});
        // The snare roll in bar 27 plays on even steps 8 to 14 and gets louder: 0.54 at step 8,
        // 0.72 at step 14.
        if (s.snare && bar == 27 && step >= 8 && step % 2 == 0)
            notes.push_back({Voice::Snare, t, 0.15, 0, 0.3f + step * 0.03f, -0.1f});
        if (s.hats && step % 2 == 0)
            notes.push_back({Voice::Hat, t, step % 4 == 2 ? 0.12 : 0.04, 0, step % 4 == 2 ? 0.35f : 0.18f, 0.3f});
        if (s.bass && step % 2 == 0) {
            // The bass jumps an octave on steps 6 and 14.
            int pitch = chord.root + (step % 8 == 6 ? 12 : 0);
            notes.push_back({Voice::Bass, t, STEP * 1.6, pitch, 0.55f, 0.0f});
        }
        if (s.arp) {
            // The arpeggio cycles through the chord's three notes, an octave higher in the second
            // half of the bar. Its pan alternates between the two sides.
            int pitch = chord.notes[step % 3] + (step >= 8 ? 12 : 0);
            notes.push_back({Voice::Arp, t, STEP * 0.8, pitch, 0.16f, step % 2 ? 0.5f : -0.5f});
        }
    }
    // The pad holds the chord's three notes for the whole bar, panned −0.4, 0 and 0.4. It is
    // louder in bars 34–35, 64–65 and 94 on.
    if (s.pad)
        for (int i = 0; i < 3; ++i)
            notes.push_back({Voice::Pad, t0, MUSIC_BAR_SECONDS, chord.notes[i], (bar >= 34 && bar <= 35) || (bar >= 64 && bar <= 65) || bar >= 94 ? 0.12f : 0.09f,
                (i - 1) * 0.4f});
    if (s.lead) {
        // Picks the quarter of the phrase for this bar. Bar 13 gives phraseBar 1, the notes at
        // steps 16 to 28, placed at t0 + (step % 16) · STEP and held for 90% of their written
        // length.
        int phraseBar = bar % 4;
        for (const PhraseNote& n : LEAD)
            if (n.step / 16 == phraseBar)
                notes.push_back({Voice::Lead, t0 + (n.step % 16) * STEP, n.length * STEP * 0.9, n.pitch, 0.2f, -0.15f});
    }
}

// The release is added after the note's length. Drums get none, so they sound only for their
// length.
double release(Voice voice)
{
    switch (voice) {
    case Voice::Pad: return 0.6;
    case Voice::Lead: return 0.15;
    case Voice::Bass: return 0.05;
    case Voice::Arp: return 0.1;
    default: return 0.0;
    }
}

double saw(double phase)
{
    // Rises from −1 to 1 over each cycle of phase.
    return 2.0 * (phase - std::floor(phase)) - 1.0;
}

// Renders one note into the float mix.
void render(const Note& note, std::vector<float>& left, std::vector<float>& right)
{
    const double rate = MUSIC_RATE;
    const double total = note.length + release(note.voice);
    // The note's first sample. The loop stops at the end of the buffer, so notes that would run
    // past it are cut there.
    const size_t first = static_cast<size_t>(note.start * rate);
    const size_t count = static_cast<size_t>(total * rate);
    const double f = frequency(note.pitch);
    // Equal-power pan: pan 0 gives both sides volume · 0.707, and pan 1 gives left 0 and right the
    // full volume.
    const float gainL = note.volume * static_cast<float>(std::sqrt(0.5 * (1.0 - note.pan)));
    const float gainR = note.volume * static_cast<float>(std::sqrt(0.5 * (1.0 + note.pan)));
    double filter = 0.0, lastNoise = 0.0, phase = 0.0;
    for (size_t i = 0; i < count && first + i < left.size(); ++i) {
        const double t = i / rate;
        // Linear release after the note's length.
        const double fade = t < note.length ? 1.0 : std::max(0.0, 1.0 - (t - note.length) / std::max(release(note.voice), 1e-6));
        double v = 0.0;
        switch (note.voice) {
        case Voice::Kick: {
            // The frequency falls from 155 Hz to 45 Hz. Accumulating it into phase keeps the wave
            // continuous while the pitch moves.
            phase += (45.0 + 110.0 * std::exp(-t * 30.0)) / rate;
            v = std::sin(2.0 * PI * phase) * std::exp(-t * 7.0);
            break;
        }
        case Voice::Snare: {
            // Maps the generator's 0–32767 range onto −1 to 1.
            double noise = random0To32767() / 16383.5 - 1.0;
            v = noise * std::exp(-t * 16.0) * 0.8 + std::sin(2.0 * PI * 185.0 * t) * std::exp(-t * 30.0) * 0.5;
            break;
        }
        case Voice::Hat: {
            double noise = random0To32767() / 16383.5 - 1.0;
            // The difference of successive noise samples keeps the highs. The decay is scaled to
            // the note's own length.
            v = (noise - lastNoise) * 0.5 * std::exp(-t / note.length * 4.0);
            lastNoise = noise;
            break;
        }
        case Voice::Bass: {
            double raw = saw(f * t);
            // A one-pole low-pass whose coefficient starts at 0.33 and settles towards 0.08,
            // brightening the attack.
            filter += (raw - filter) * (0.08 + 0.25 * std::exp(-t * 20.0));
            v = filter * std::exp(-t * 3.0) * fade;
            break;
        }
        case Voice::Pad: {
            // Detuning by ±0.6% makes the three saws beat against each other.
            double raw = (saw(f * t) + saw(f * 1.006 * t) + saw(f * 0.994 * t)) / 3.0;
            filter += (raw - filter) * 0.05;
            double attack = std::min(1.0, t / 0.4);
            v = filter * attack * fade;
            break;
        }
        case Voice::Arp: {
            // Folding the saw gives a triangle wave from −1 to 1.
            double tri = 2.0 * std::fabs(saw(f * t)) - 1.0;
            v = tri * std::exp(-t * 12.0) * fade;
            break;
        }
        case Voice::Lead: {
            // Vibrato of 0.4% at 5.5 Hz, fading in over the first third of a second.
            double vibrato = 1.0 + 0.004 * std::sin(2.0 * PI * 5.5 * t) * std::min(1.0, t * 3.0);
            phase += f * vibrato / rate;
            double square = phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
            filter += (square - filter) * 0.2;
            // A 20 ms attack, then a decay from 1 towards 0.7.
            double env = std::min(1.0, t / 0.02) * (0.7 + 0.3 * std::exp(-t * 6.0));
            v = filter * env * fade;
            break;
        }
        }
        // Notes add together. Sums beyond ±1 are handled by the tanh in synthesiseMusic.
        left[first + i] += static_cast<float>(v) * gainL;
        right[first + i] += static_cast<float>(v) * gainR;
    }
}

} // namespace

std::vector<int16_t> synthesiseMusic()
{
    std::vector<Note> notes;
    for (const Section& s : SECTIONS)
        for (int bar = s.firstBar; bar <= s.lastBar; ++bar)
            scoreBar(bar, s, notes);

    // 96 · 2 · 44100 = 8,467,200 frames.
    const size_t frames = static_cast<size_t>(MUSIC_BARS * MUSIC_BAR_SECONDS * MUSIC_RATE);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    // Seeded after scoring, so the noise depends only on the order of the notes.
    seedRandom(1);
    for (const Note& note : notes)
        render(note, left, right);

    // Soft limiting, then the last second fades out.
    std::vector<int16_t> out(frames * MUSIC_CHANNELS);
    const size_t fadeFrames = MUSIC_RATE;
    for (size_t i = 0; i < frames; ++i) {
        // Covers the last 44,100 frames: the fade is 1 at frames − 44100 and falls to 1/44100 on
        // the last frame.
        float fade = i + fadeFrames > frames ? static_cast<float>(frames - i) / fadeFrames : 1.0f;
        // tanh limits softly to ±1, and the scale of 30000 keeps the result inside int16. Left
        // samples go to even indices, right to odd.
        out[2 * i] = static_cast<int16_t>(std::lround(std::tanh(left[i] * 0.8f) * fade * 30000.0f));
        out[2 * i + 1] = static_cast<int16_t>(std::lround(std::tanh(right[i] * 0.8f) * fade * 30000.0f));
    }
    return out;
}
