// The synthesizer module's output against renders kept from an earlier
// engine (tests/audio/GoldenRender.h): patches built here from the
// parameters, not from factory content, each playing a short script of
// notes through every path of the voice: both oscillators in each mode,
// filters of 0, 1 and 2 stages in groups of 1 to 4 voices, LFOs, envelopes,
// the matrix, glide, the drive, the delay and the output filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SynthSoundFixture.h"
#include "audio/GoldenRender.h"
#include "audio/Oscillator.h"
#include "audio/SoundRandom.h"
#include "instruments/synth/AnalogueSynthMulti.h"

namespace
{
// The length of each render in frames. The last cue of the scripts falls at 33000, which leaves
// room for releases and the delay's tail.
constexpr uint32_t kFrames = 44100;
// Blocks of these sizes in turn, so every loop also meets short and odd
// remainders.
constexpr uint32_t kBlockSizes[] = {128, 92, 61, 128, 7, 128, 100};

// One step of a script. Note and velocity serve kOn, note alone kOff, and bend alone kBend; the
// defaults fill whatever a kind does not use.
struct cCue
{
    enum eKind
    {
        kOn,
        kOff,
        kBend,
    };
    uint32_t frame;
    eKind kind;
    int note = 0;
    int velocity = 0;
    float bend = 0.0f;
};

cCue On(uint32_t frame, int note, int velocity) { return {frame, cCue::kOn, note, velocity}; }
cCue Off(uint32_t frame, int note) { return {frame, cCue::kOff, note}; }
cCue Bend(uint32_t frame, float value) { return {frame, cCue::kBend, 0, 0, value}; }

// One patch with its script. The name is also what the render is matched under, so changing it
// parts the case from its kept render, as changing the patch, quality or cues alters the sound
// compared.
struct cGoldenCase
{
    const char* name;
    std::function<void(cAnalogueSynthPresetStore&)> build; // patch 1, or multi 1 with mode multi
    bool multi;
    int32_t quality;
    std::vector<cCue> cues;
};

// A deterministic LFO: restarted by each note, never random.
void KeyLFO(cLFOParams& lfo, int32_t shape, float rate, float amount, float delay = 0.0f)
{
    lfo.Shape = shape;
    lfo.Sync = cLFOParams::kSyncKey;
    lfo.Rate = rate;
    lfo.Amount = amount;
    lfo.Delay = delay;
}

// Sets all five values, so an envelope passed through here keeps nothing from the patch's
// defaults.
void Envelope(cEnvelopeParams& env, float a, float d, float s, float r, float amount = 1.0f)
{
    env.A = a, env.D = d, env.S = s, env.R = r, env.Amount = amount;
}

// Shared by the filtered case and by a layer of the multi, so an edit here changes both renders.
// Slope 24 is what gives its voices two filter stages.
cAnalogueSynthSingle TwoOscillatorPatch()
{
    cAnalogueSynthSingle p;
    p.Osc.Osc1.Wave = kWaveSaw;
    p.Osc.Osc2.Wave = kWaveSquare;
    p.Osc.Osc2.Trans = 7.0f;
    p.Osc.Osc2.Tune = 0.1f;
    p.Osc.Detune = 0.3f;
    p.Osc.Mix = 0.4f;
    p.Filter.Type = cFilterParams::kTypeLowPass;
    p.Filter.Slope = cFilterParams::kSlope24;
    p.Filter.Cutoff = 0.45f;
    p.Filter.Q = 0.6f;
    p.Filter.Track = 1;
    Envelope(p.FilterEnv, 0.2f, 0.4f, 0.3f, 0.3f, 0.5f);
    Envelope(p.AmpEnv, 0.15f, 0.35f, 0.7f, 0.3f);
    p.Polyphony = 8;
    return p;
}

// Starts all notes on one frame and ends them on another. Each note is 9 softer than the one
// before, so six notes from 100 get 100, 91, 82, 73, 64 and 55; after a value of 40 or less the
// next note starts again at the given velocity.
std::vector<cCue> Chord(std::initializer_list<int> notes, uint32_t on, uint32_t off, int velocity = 100)
{
    std::vector<cCue> cues;
    int v = velocity;
    for (int note : notes)
    {
        cues.push_back(On(on, note, v));
        v = v > 40 ? v - 9 : velocity;
    }
    for (int note : notes)
        cues.push_back(Off(off, note));
    return cues;
}

// Appends without sorting, so the result may run backwards in time; RenderCase puts the cues in
// order before playing them.
std::vector<cCue> Join(std::vector<cCue> a, const std::vector<cCue>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each build function writes into a store that was just reset. Single cases fill patch 1 and the
// multi case fills multi 1, because those are the slots RenderCase selects.
std::vector<cGoldenCase> Cases()
{
    std::vector<cGoldenCase> cases;
    // The init single: six voices in groups of four and two.
    cases.push_back({"synth-init-chord", [](cAnalogueSynthPresetStore& store) { store.GetSingle(1).Polyphony = 8; },
                     false, 2, Chord({48, 52, 55, 60, 64, 67}, 300, 26000)});
    // Two oscillators through a resonant two-stage low-pass with key
    // tracking; seven voices and a bend.
    cases.push_back({"synth-two-osc-filtered",
                     [](cAnalogueSynthPresetStore& store) { store.GetSingle(1) = TwoOscillatorPatch(); }, false, 2,
                     Join(Join(Chord({36, 43, 48, 55}, 0, 30000), Chord({60, 63, 67}, 9000, 22000, 90)),
                          {Bend(15000, -0.3f), Bend(20000, 0.0f)})});
    // Ring modulation into a high-pass swept by LFOs; the aux envelope and
    // the velocity in the matrix; a fifth note steals a voice.
    cases.push_back({"synth-ring-lfo",
                     [](cAnalogueSynthPresetStore& store) {
                         cAnalogueSynthSingle p;
                         p.Osc.Mod = cOscSectionParams::kModeRing;
                         p.Osc.Osc1.Wave = kWaveTriangle;
                         p.Osc.Osc2.Wave = kWaveSine;
                         p.Osc.Osc2.Trans = 12.0f;
                         p.Osc.Mix = 0.25f;
                         p.Filter.Type = cFilterParams::kTypeHighPass;
                         p.Filter.Cutoff = 0.15f;
                         p.Filter.Q = 0.8f;
                         Envelope(p.FilterEnv, 0.0f, 0.4f, 0.0f, 0.2f, 0.3f);
                         Envelope(p.AmpEnv, 0.05f, 0.3f, 0.8f, 0.2f);
                         Envelope(p.AuxEnv, 0.2f, 0.3f, 0.0f, 0.2f, 0.8f);
                         KeyLFO(p.LFO1, cLFOParams::kShapeSine, 5.5f, 0.6f, 0.2f);
                         KeyLFO(p.LFO2, cLFOParams::kShapeTriangle, 1.7f, 0.5f);
                         // These two have Amount 0 and get no matrix row here, but are still tied
                         // to the key so that they too restart with the notes.
                         KeyLFO(p.LFO3, cLFOParams::kShapeSawDown, 3.0f, 0.0f);
                         KeyLFO(p.LFO4, cLFOParams::kShapeSquare, 2.0f, 0.0f);
                         // Rows are indexed by their source, and the second LFO is reached as the
                         // entry after kSourceLFO1, so this depends on the order of the sources.
                         p.Mod.rows[cModMatrix::kSourceLFO1] = {cModMatrix::kDestOsc, 4, 10};
                         p.Mod.rows[cModMatrix::kSourceLFO1 + 1] = {cModMatrix::kDestFilter, 0, 40};
                         p.Mod.rows[cModMatrix::kSourceAuxEnv] = {cModMatrix::kDestOsc, 2, 20};
                         p.Mod.rows[cModMatrix::kSourceVelocity] = {cModMatrix::kDestAmp, 0, 50};
                         // The chord holds all four voices until frame 30000, so the note at 12000
                         // has to take one of them.
                         p.Polyphony = 4;
                         store.GetSingle(1) = p;
                     },
                     false, 2, Join(Chord({50, 57, 62, 69}, 100, 30000, 120), Chord({74}, 12000, 24000, 70))});
    // Hard sync, no filter, one voice gliding legato through a line.
    cases.push_back({"synth-sync-glide",
                     [](cAnalogueSynthPresetStore& store) {
                         cAnalogueSynthSingle p;
                         p.Osc.Mod = cOscSectionParams::kModeSync;
                         p.Osc.Osc1.Wave = kWaveSaw;
                         p.Osc.Osc2.Wave = kWaveSquare;
                         p.Osc.Mix = 0.3f;
                         p.Filter.Type = cFilterParams::kTypeOff;
                         Envelope(p.AmpEnv, 0.02f, 0.2f, 0.9f, 0.25f);
                         // A setting of 0 plays a single voice. Each new note in the script starts
                         // 1000 frames before the old one is released, for example 52 at 8000 and
                         // the release of 45 at 9000, so the line stays legato and every change of
                         // note glides.
                         p.Polyphony = 0;
                         p.GlideTime = 0.15f;
                         store.GetSingle(1) = p;
                     },
                     false,
                     2,
                     {On(0, 45, 110), On(8000, 52, 100), Off(9000, 45), On(17000, 57, 90), Off(18000, 52),
                      On(26000, 50, 100), Off(27000, 57), Off(33000, 50)}});
    // Noise and a saw through a band-pass, the drive and the delay, read
    // without interpolation.
    cases.push_back({"synth-noise-drive-delay",
                     [](cAnalogueSynthPresetStore& store) {
                         cAnalogueSynthSingle p;
                         // The noise makes this render depend on the random generator's state,
                         // which RenderCase resets before the first note.
                         p.Osc.Osc1.Wave = kWaveNoise;
                         p.Osc.Osc2.Wave = kWaveSaw;
                         p.Osc.Mix = 0.6f;
                         p.Filter.Type = cFilterParams::kTypeBandPass;
                         p.Filter.Cutoff = 0.55f;
                         p.Filter.Q = 0.4f;
                         Envelope(p.AmpEnv, 0.0f, 0.25f, 0.5f, 0.2f);
                         p.WS.Enable = 1;
                         p.WS.Shape = cWaveShapeParams::kShapeHard;
                         p.WS.Drive = 0.6f;
                         p.WS.Bright = 0.7f;
                         p.CD.Enable = 1;
                         p.CD.Type = cChorusDelayParams::kTypeDelay;
                         // With Sync off the delay time comes from DTime. The last release is at
                         // 26000, so the remaining 18100 frames let the feedback be heard dying
                         // away.
                         p.CD.Sync = 0;
                         p.CD.DTime = 0.3f;
                         p.CD.DFeedback = 0.4f;
                         p.CD.DAmount = 0.3f;
                         store.GetSingle(1) = p;
                     },
                     false, 0, Join(Chord({40, 47, 52}, 0, 12000), Chord({59}, 20000, 26000))});
    // Two layers of a multi: voices with two, one and no filter stages in one
    // engine.
    cases.push_back({"synth-multi-layers",
                     [](cAnalogueSynthPresetStore& store) {
                         // Patch 1 is left alone, since the layers name their singles by index: 2
                         // has two filter stages and 3 has none.
                         store.GetSingle(2) = TwoOscillatorPatch();
                         cAnalogueSynthSingle& off = store.GetSingle(3);
                         off.Filter.Type = cFilterParams::kTypeOff;
                         off.Osc.Osc1.Wave = kWaveEP1;
                         off.Osc.Osc2.Wave = kWaveOff;
                         Envelope(off.AmpEnv, 0.0f, 0.5f, 0.4f, 0.3f);
                         cAnalogueSynthMulti& multi = store.GetMulti(1);
                         multi.layers[0].Index = 2;
                         multi.layers[1].Index = 3;
                         multi.layers[1].Trans = -12;
                         multi.layers[1].Vol = 0.7f;
                         // Single 0 is not written here, so this layer plays it as the reset left
                         // it. From KeyMin 60 up it takes only 62 and 64 of the chord, so the
                         // mixture of stage counts differs between low and high notes.
                         multi.layers[2].Index = 0;
                         multi.layers[2].KeyMin = 60;
                     },
                     true, 1, Chord({48, 55, 62, 64}, 200, 28000)});
    return cases;
}

// Plays a case from start to end on a synthesizer of its own and collects the sound. The fixture's
// store holds the patches, so it has to be reset between cases.
class GoldenSynth : public cSynthSound
{
protected:
    std::vector<float> RenderCase(const cGoldenCase& c)
    {
        c.build(store);
        auto synth = MakeSynth();
        if (c.multi)
        {
            SetInt(*synth, MakeSynthParamId(kSynthParamMode), 1);
            SetInt(*synth, MakeSynthParamId(kSynthParamMultiPreset), 1);
        }
        else
            SetInt(*synth, MakeSynthParamId(kSynthParamSinglePreset), 1);
        // Reset after the synthesizer is made and set up but before any note, so the random values
        // a render uses do not depend on earlier cases or on the setup.
        gSoundRandom = cSoundRandom();
        std::vector<cCue> cues = c.cues;
        // The sort is stable so that cues on the same frame, such as the notes of a chord, keep
        // their script order; otherwise voices could be handed out differently and the render
        // would change.
        std::stable_sort(cues.begin(), cues.end(), [](const cCue& a, const cCue& b) { return a.frame < b.frame; });
        std::vector<float> out;
        // Holds 128 frames of two channels, so no entry of kBlockSizes may be larger.
        cTestBlock scratch(128, 2);
        size_t next = 0, sizeIndex = 0;
        for (uint32_t done = 0; done < kFrames;)
        {
            // One round of the sizes is 644 frames. After 68 rounds and three more blocks 27
            // frames are left, so the last block is cut from 128 to 27.
            const uint32_t n = std::min(kBlockSizes[sizeIndex++ % std::size(kBlockSizes)], kFrames - done);
            // A cue takes effect at the start of the block that contains its frame, not on the
            // frame itself: one at 300 is played at 281, where the fourth block begins. Changing
            // the block sizes therefore moves the notes.
            for (; next < cues.size() && cues[next].frame < done + n; ++next)
            {
                // The voice is derived from the note number, so a release finds the start of the
                // same note. A script must not hold one note twice at a time.
                const cCue& cue = cues[next];
                if (cue.kind == cCue::kBend)
                    ModuleParam(*synth, 0, cue.bend);
                else if (cue.kind == cCue::kOn)
                    NoteOn(*synth, cue.note, SequencerVoice(uint32_t(cue.note)), cue.velocity);
                else
                    NoteOff(*synth, cue.note, SequencerVoice(uint32_t(cue.note)));
            }
            cAudioProcessInfo info = MakeProcessInfo(n, kRate);
            info.quality = c.quality;
            // Clears what the block before left, so that no old sound is carried into this one.
            std::fill(scratch.samples.begin(), scratch.samples.end(), 0.0f);
            scratch.view.frames = n;
            synth->Process(info, scratch.view);
            // The samples are interleaved in pairs, so n frames are n * 2 values; the rest of the
            // buffer is not part of this block.
            out.insert(out.end(), scratch.samples.begin(), scratch.samples.begin() + n * 2);
            done += n;
        }
        return out;
    }
};
} // namespace

TEST_F(GoldenSynth, PatchesSoundAsKept)
{
    for (const cGoldenCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        // Without this a case would start from the patches of the one before: the first case
        // changes only the polyphony of patch 1 and counts on the rest being at its defaults.
        store.Reset();
        // A mismatch does not end the loop, so one run reports every case that differs.
        EXPECT_TRUE(GoldenRender::Matches(c.name, RenderCase(c)));
    }
}
