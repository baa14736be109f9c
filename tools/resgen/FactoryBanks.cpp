// The factory presets. Each is the init single changed by a few strokes of
// the helpers below, which speak the editor's language: waves, filter and
// envelope knobs (0..1), LFO rates in Hz, routings in percent.
//
// Knob guide: filter cutoff 0 is 120 Hz and 1 about 16 kHz (0.3 ~ 520 Hz,
// 0.5 ~ 1.4 kHz); the filter envelope adds its output times its amount to the
// cutoff knob. Attack 0.2 ~ 80 ms, 0.3 ~ 0.27 s, 0.45 ~ 0.9 s; decay and
// release 0.3 ~ 0.28 s, 0.5 ~ 1.3 s, 0.6 ~ 2.2 s.
#include "FactoryBanks.h"

#include "audio/WaveList.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
using tPatch = cAnalogueSynthSingle;
using tDesign = void (*)(tPatch&);

// One factory preset: its name and the strokes that make it. The designs are lambdas without
// captures, which convert to a plain function pointer, so they carry no state of their own. A
// design sets just what differs from the init single and therefore needs a patch that still holds
// the init sound.
struct cPresetDesign
{
    const char* name;
    tDesign design;
};

// The waves under short names, as indices for the oscillators' Wave. Some are tied to constants of
// the wave list and the others are written as numbers. If the order of that list changes, the
// first kind moves along but the numbers have to be changed by hand.
enum : int32_t
{
    kSine = kWaveSine,
    kTriangle = kWaveTriangle,
    kSaw = kWaveSaw,
    kSquare = kWaveSquare,
    kPulse = 5,
    kSawSqr = 6,
    kSawTri = 7,
    kVintSaw1 = 8,
    kVintSaw2 = 9,
    kVintSqr1 = 10,
    kVintSqr2 = 11,
    kVintSqr3 = 12,
    kNoise = kWaveNoise,
    kBass1 = kWaveBass1,
    kBass2 = 15,
    kBass3 = kWaveBass3,
    kBass4 = 17,
    kEP1 = kWaveEP1,
    kEP2 = 19,
    kEP3 = 20,
    kEP4 = 21,
    kFM1 = 22,
    kFM2 = 23,
    kFM3 = 24,
    kFM4 = 25,
    kOrgan1 = kWaveOrgan1,
    kOrgan2 = 27,
    kOrgan3 = 28,
    kOrgan4 = 29,
    kClarinet = 30,
    kClavi = 31,
    kHarps = 32,
    kOboe = 33,
    kSax = 34,
    kTrumpet = 35,
    kVoxAh = 36,
    kVoxEe = 37,
};

constexpr int32_t kMix = cOscSectionParams::kModeMix;
constexpr int32_t kRing = cOscSectionParams::kModeRing;
constexpr int32_t kRingFixed = cOscSectionParams::kModeRingFixed;
constexpr int32_t kSync = cOscSectionParams::kModeSync;
constexpr int32_t kLowPass = cFilterParams::kTypeLowPass;
constexpr int32_t kBandPass = cFilterParams::kTypeBandPass;
constexpr int32_t kHighPass = cFilterParams::kTypeHighPass;
constexpr int32_t kFilterOff = cFilterParams::kTypeOff;

// ---- strokes

// Waves of oscillators A and B; mix 0 is all A (in "SYNC", A's pitch).
void Waves(tPatch& p, int32_t a, int32_t b, float mix, int32_t mode = kMix)
{
    // The mode is written on each call, kMix unless one is given, so a design that wants ring or
    // sync has to pass it here. Designs without this stroke, such as Saw Bass, keep the waves, mix
    // and mode of the init single.
    p.Osc.Osc1.Wave = a;
    p.Osc.Osc2.Wave = b;
    p.Osc.Mix = mix;
    p.Osc.Mod = mode;
}

// Transposes in semitones and the spread between the oscillators.
void Pitch(tPatch& p, float transA, float transB, float detune = 0.0f)
{
    // Detune is replaced too, by 0 when it is left out: Pitch(p, 0, -12) puts B an octave below A
    // and also removes any spread the patch had.
    p.Osc.Osc1.Trans = transA;
    p.Osc.Osc2.Trans = transB;
    p.Osc.Detune = detune;
}

// The filter stands where its knob is: the init filter envelope, which
// opens it fully, is turned down (FilterEnv sets it again).
void Filter(tPatch& p, int32_t type, float cutoff, float q, bool steep = false, bool track = false)
{
    // Filter has to run before FilterEnv, since it would wipe out the amount set there. A design
    // with no FilterEnv after it, such as Square Lead, gets no envelope movement in its cutoff,
    // which stays based at 0.6.
    p.FilterEnv.Amount = 0.0f;
    p.Filter.Type = type;
    p.Filter.Cutoff = cutoff;
    p.Filter.Q = q;
    p.Filter.Slope = steep ? cFilterParams::kSlope24 : cFilterParams::kSlope12;
    p.Filter.Track = track ? 1 : 0;
}

// Shared by the filter, amplitude and auxiliary envelopes. The times are knob positions from 0 to
// 1, not seconds, and the amount is how far the envelope's output moves its target.
void Envelope(cEnvelopeParams& e, float a, float d, float s, float r, float amount)
{
    e.A = a, e.D = d, e.S = s, e.R = r, e.Amount = amount;
}

// Gives the filter envelope an amount again after Filter has cleared it. The cutoff knob peaks at
// cutoff + amount and settles at cutoff + sustain x amount. Saw Bass, with a cutoff of 0.2, an
// amount of 0.5 and a sustain of 0.1, peaks at 0.7 and holds at 0.25.
void FilterEnv(tPatch& p, float a, float d, float s, float r, float amount)
{
    Envelope(p.FilterEnv, a, d, s, r, amount);
}
// Sets the amount to 1, so Level has to come after it or the preset's level is lost. A design that
// calls this without Level, such as FM Thump, enters the headroom step at the full 1.
void AmpEnv(tPatch& p, float a, float d, float s, float r) { Envelope(p.AmpEnv, a, d, s, r, 1.0f); }
// The amplitude envelope's amount: the preset's level.
void Level(tPatch& p, float amount) { p.AmpEnv.Amount = amount; }
// The designs route this third envelope through matrix row 4. Sync Lead, Evolving Pad and Falling
// Star write that row themselves; Laser Zap, Bubble Pluck and Riser rely on what the init single
// has there, so a change to the init routing changes their sound.
void AuxEnv(tPatch& p, float a, float d, float s, float r, float amount) { Envelope(p.AuxEnv, a, d, s, r, amount); }

// The index counts from 0, so index 2 is LFO 3, and the same number is that LFO's row in Route.
// The settings go straight into the patch through the reference. Sync is switched off so that the
// rate in Hz is the one that counts, and a delay left out is reset to 0 rather than kept.
void Lfo(tPatch& p, int32_t index, int32_t shape, float rateHz, float amount, float delaySeconds = 0.0f)
{
    cLFOParams& lfo = p.GetLFO(index);
    lfo.Shape = shape;
    lfo.Rate = rateHz;
    lfo.Amount = amount;
    lfo.Delay = delaySeconds;
    lfo.Sync = cLFOParams::kSyncOff;
}

// Row 0 sends LFO 1 to the pitch of both oscillators: a vibrato.
void Vibrato(tPatch& p, float rateHz, float depth, float delaySeconds)
{
    // Depends on row 0 still having its init routing. A design that sends LFO 1 somewhere else, as
    // Noise Sweep sends it to the filter, calls Lfo and Route itself instead.
    Lfo(p, 0, cLFOParams::kShapeSine, rateHz, depth, delaySeconds);
}

// Row 2 sends LFO 3 to the amplitude envelope's amount: a tremolo.
void Tremolo(tPatch& p, float rateHz, float depth) { Lfo(p, 2, cLFOParams::kShapeSine, rateHz, depth); }

// The row stands for the source: 0 to 3 are the LFOs, 4 is the auxiliary envelope. The whole row
// is overwritten, so the target it had in the init single is gone and a row drives one target at a
// time. Par picks the field within the destination. A negative percent turns the movement round.
void Route(tPatch& p, int32_t row, int32_t dest, int32_t par, int32_t percent)
{
    p.Mod.rows[row] = {dest, par, percent};
}

// Chorus and echo share the one CD block and its Type, so a patch has one or the other and the
// later stroke decides which. No design here calls both.
void Chorus(tPatch& p, float rate, float depth, float feedback = 0.17f)
{
    p.CD.Type = cChorusDelayParams::kTypeChorus;
    p.CD.Enable = 1;
    p.CD.CRate = rate;
    p.CD.CDepth = depth;
    p.CD.CFeedback = feedback;
}

// A tempo-synced echo; beat "1/16", "1/8", "1/8D", "1/4", "1/4D", "1/2".
void Echo(tPatch& p, int32_t beat, float feedback, float amount, bool cross = false)
{
    p.CD.Type = cross ? cChorusDelayParams::kTypeCrossDelay : cChorusDelayParams::kTypeDelay;
    p.CD.Enable = 1;
    // With Sync on, the delay time is taken from the beat value, so the echo follows the song's
    // tempo instead of a fixed time.
    p.CD.Sync = 1;
    p.CD.DBeatTime = beat;
    p.CD.DFeedback = feedback;
    p.CD.DAmount = amount;
}

// The leading 1 is Enable, which LeaveHeadroom tests later. The drive and out given here are the
// designed values: the headroom step recalculates Drive, and for the soft and hard shapes Out as
// well, so the saved patch holds other numbers than the design.
void Drive(tPatch& p, int32_t shape, float drive, float bright, float out) { p.WS = {1, shape, drive, bright, out}; }

// Writes the same Polyphony field as Voices, with 0 in place of a count, so the later of the two
// strokes wins. Voices leaves the glide time alone; a design that needs a glide sets it here.
void Mono(tPatch& p, float glideSeconds)
{
    p.Polyphony = 0;
    p.GlideTime = glideSeconds;
}

void Voices(tPatch& p, int32_t count) { p.Polyphony = count; }

void Sends(tPatch& p, float reverb, float echo)
{
    p.Send1 = reverb;
    p.Send2 = echo;
}

using cMM = cModMatrix;

// ---- A: basses

const cPresetDesign kBasses[] = {
    {"Round Sub",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.3f);
         // B sounds an octave below A but takes only 0.3 of the mix, so the sine at the played
         // pitch stays the stronger of the two.
         Pitch(p, 0, -12);
         Filter(p, kLowPass, 0.25f, 0.1f);
         FilterEnv(p, 0, 0.3f, 0.6f, 0.1f, 0.3f);
         AmpEnv(p, 0, 0.3f, 0.9f, 0.1f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.90f);
     }},
    {"Saw Bass",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.1f);
         Filter(p, kLowPass, 0.2f, 0.3f);
         FilterEnv(p, 0, 0.3f, 0.1f, 0.1f, 0.5f);
         AmpEnv(p, 0, 0.4f, 0.8f, 0.08f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.55f);
     }},
    {"Square Punch",
     [](tPatch& p) {
         Waves(p, kSquare, kSine, 0.4f);
         Pitch(p, 0, -12);
         Filter(p, kLowPass, 0.15f, 0.25f);
         FilterEnv(p, 0, 0.22f, 0.0f, 0.1f, 0.55f);
         AmpEnv(p, 0, 0.35f, 0.7f, 0.08f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.40f);
     }},
    {"Acid Line",
     [](tPatch& p) {
         Waves(p, kSaw, kSaw, 0.0f);
         Filter(p, kLowPass, 0.12f, 0.6f, true);
         // The cutoff jumps from 0.12 to 0.72 and, with a sustain of 0, falls all the way back
         // while the key is held. With the high resonance and the steep slope this fall is the
         // character of the sound, so cutoff and amount should be changed together.
         FilterEnv(p, 0, 0.25f, 0.0f, 0.1f, 0.6f);
         Mono(p, 0.08f);
         // LowerShapedDrive turns this Drive of 0.4 into 0.95 (0.4 / 0.42) while the level falls
         // to 0.42 of its value, so the shaper is met just as hard as designed.
         Drive(p, cWaveShapeParams::kShapeSoft, 0.4f, 0.55f, 0.6f);
         p.Octave = 0;
     }},
    {"Rubber Bass",
     [](tPatch& p) {
         Waves(p, kBass1, kSine, 0.35f);
         Filter(p, kLowPass, 0.3f, 0.4f);
         FilterEnv(p, 0, 0.18f, 0.2f, 0.1f, 0.4f);
         AmpEnv(p, 0, 0.4f, 0.6f, 0.1f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.75f);
     }},
    {"Deep Pulse",
     [](tPatch& p) {
         Waves(p, kPulse, kSquare, 0.5f);
         Pitch(p, 0, -12);
         Filter(p, kLowPass, 0.22f, 0.2f, true);
         FilterEnv(p, 0, 0.35f, 0.3f, 0.1f, 0.35f);
         AmpEnv(p, 0, 0.4f, 0.85f, 0.1f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.45f);
     }},
    {"Vintage Fat",
     [](tPatch& p) {
         Waves(p, kVintSaw1, kVintSaw2, 0.5f);
         Pitch(p, 0, 0, 0.15f);
         Filter(p, kLowPass, 0.28f, 0.3f, true);
         FilterEnv(p, 0.02f, 0.3f, 0.25f, 0.15f, 0.4f);
         Voices(p, 2);
         p.Octave = 0;
         Level(p, 0.60f);
     }},
    {"Growl",
     [](tPatch& p) {
         Waves(p, kSaw, kSawSqr, 0.5f);
         Filter(p, kLowPass, 0.25f, 0.45f);
         Lfo(p, 1, cLFOParams::kShapeTriangle, 4.0f, 0.6f);
         // Takes LFO 2 away from its init target and sends it to the filter, so the 4 Hz triangle
         // moves the cutoff around 0.25. The Lfo stroke alone would leave the target as it was.
         Route(p, 1, cMM::kDestFilter, 0, 35);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.70f);
     }},
    {"FM Thump",
     [](tPatch& p) {
         Waves(p, kFM1, kSine, 0.45f);
         Pitch(p, 0, -12);
         Filter(p, kLowPass, 0.35f, 0.1f);
         FilterEnv(p, 0, 0.2f, 0.2f, 0.1f, 0.4f);
         AmpEnv(p, 0, 0.45f, 0.3f, 0.12f);
         Voices(p, 1);
         p.Octave = 0;
     }},
    {"Wood Bass",
     [](tPatch& p) {
         Waves(p, kBass3, kTriangle, 0.3f);
         Filter(p, kLowPass, 0.3f, 0.15f, false, true);
         FilterEnv(p, 0, 0.2f, 0.0f, 0.15f, 0.3f);
         AmpEnv(p, 0, 0.45f, 0.0f, 0.2f);
         Voices(p, 2);
         p.Octave = 0;
     }},
    {"Sync Bass",
     [](tPatch& p) {
         Waves(p, kSaw, kSaw, 0.25f, kSync);
         Filter(p, kLowPass, 0.3f, 0.2f);
         FilterEnv(p, 0, 0.3f, 0.2f, 0.1f, 0.35f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.50f);
     }},
    {"Ring Bass",
     [](tPatch& p) {
         Waves(p, kSquare, kSine, 0.5f, kRing);
         // Ring modulation gives the sum and the difference of the two pitches. With B a fifth up
         // (ratio about 1.5) the fundamentals make 2.5 and 0.5 times A, and the lower one, an
         // octave below the played note, carries the bass.
         Pitch(p, 0, 7);
         Filter(p, kLowPass, 0.25f, 0.2f);
         FilterEnv(p, 0, 0.25f, 0.1f, 0.1f, 0.4f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.40f);
     }},
    {"Reese",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.35f);
         Filter(p, kLowPass, 0.35f, 0.25f, true);
         FilterEnv(p, 0, 0.4f, 0.8f, 0.2f, 0.15f);
         // No Route follows, so LFO 2 works on whatever row 1 of the init single points to. Vox
         // Lead, Motion Pad and Sync Scream use it in the same way.
         Lfo(p, 1, cLFOParams::kShapeSine, 0.3f, 0.3f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.45f);
     }},
    {"Hollow Bass",
     [](tPatch& p) {
         Waves(p, kSquare, kTriangle, 0.3f);
         Filter(p, kBandPass, 0.25f, 0.35f);
         FilterEnv(p, 0, 0.3f, 0.3f, 0.1f, 0.3f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.55f);
     }},
    {"Dirty Drive",
     [](tPatch& p) {
         Waves(p, kSaw, kSquare, 0.4f);
         Filter(p, kLowPass, 0.3f, 0.3f);
         FilterEnv(p, 0, 0.25f, 0.2f, 0.1f, 0.4f);
         // The headroom step would need a Drive of 0.6 / 0.42 = 1.43 here. It stops at 1, and the
         // level is then lowered only to 0.6, which keeps level times Drive at the designed value.
         Drive(p, cWaveShapeParams::kShapeHard, 0.6f, 0.5f, 0.55f);
         Voices(p, 1);
         p.Octave = 0;
     }},
    {"Slide Mono",
     [](tPatch& p) {
         Waves(p, kTriangle, kSaw, 0.5f);
         Filter(p, kLowPass, 0.3f, 0.3f);
         FilterEnv(p, 0, 0.3f, 0.4f, 0.1f, 0.3f);
         Mono(p, 0.2f);
         p.Octave = 0;
         Level(p, 0.75f);
     }},
    {"Pluck Bass",
     [](tPatch& p) {
         Waves(p, kBass2, kSaw, 0.2f);
         Filter(p, kLowPass, 0.18f, 0.3f);
         // The filter closes from 0.73 to 0.18 with a decay of 0.15, well before the amplitude's
         // 0.35 has run out: a bright start and a dark tail.
         FilterEnv(p, 0, 0.15f, 0.0f, 0.1f, 0.55f);
         AmpEnv(p, 0, 0.35f, 0.0f, 0.15f);
         Voices(p, 2);
         p.Octave = 0;
     }},
    {"Lo-Fi Bass",
     [](tPatch& p) {
         Waves(p, kBass4, kSquare, 0.3f);
         Filter(p, kLowPass, 0.4f, 0.1f);
         // The crusher takes its own path in LeaveHeadroom: Drive goes down with the level there,
         // from 0.55 to about 0.41, where a soft or hard shape would have it raised.
         Drive(p, cWaveShapeParams::kShapeLoFi, 0.55f, 0.4f, 0.6f);
         Voices(p, 1);
         p.Octave = 0;
         Level(p, 0.45f);
     }},
};

// ---- B: leads

const cPresetDesign kLeads[] = {
    {"Bright Saw Lead",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.08f);
         Filter(p, kLowPass, 0.7f, 0.2f);
         FilterEnv(p, 0, 0.4f, 0.5f, 0.2f, 0.2f);
         AmpEnv(p, 0, 0.3f, 0.9f, 0.2f);
         // The vibrato waits 0.4 s after the start of a note, so short notes stay steady and only
         // held ones waver.
         Vibrato(p, 5.5f, 0.5f, 0.4f);
         Mono(p, 0.05f);
         p.Octave = 2;
         Sends(p, 0.15f, 0.1f);
         Level(p, 0.65f);
     }},
    {"Square Lead",
     [](tPatch& p) {
         Waves(p, kSquare, kSquare, 0.3f);
         Pitch(p, 0, 12);
         Filter(p, kLowPass, 0.6f, 0.15f);
         Vibrato(p, 5.0f, 0.4f, 0.5f);
         Mono(p, 0.04f);
         p.Octave = 2;
         Level(p, 0.55f);
     }},
    {"Sync Lead",
     [](tPatch& p) {
         Waves(p, kSaw, kSaw, 0.3f, kSync);
         AuxEnv(p, 0, 0.4f, 0.0f, 0.2f, 0.6f);
         // The envelope has a sustain of 0, so the sweep it puts on the oscillators belongs to the
         // start of the note and is gone once the decay is over. Lfo row numbers do not apply
         // here: 4 is the auxiliary envelope's row.
         Route(p, 4, cMM::kDestOsc, 2, 50);
         Filter(p, kLowPass, 0.65f, 0.2f);
         Mono(p, 0.03f);
         p.Octave = 2;
         Level(p, 0.50f);
     }},
    {"Sine Whistle",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.2f);
         Pitch(p, 0, 12);
         // With the filter off, the two zeros are just filler for the cutoff and resonance. The
         // call is still needed, since it is what replaces the init single's filter type.
         Filter(p, kFilterOff, 0.0f, 0.0f);
         Vibrato(p, 6.0f, 0.6f, 0.3f);
         AmpEnv(p, 0.05f, 0.3f, 1.0f, 0.2f);
         Mono(p, 0.1f);
         p.Octave = 2;
         Sends(p, 0.2f, 0.0f);
         Level(p, 0.90f);
     }},
    {"Soft Flute",
     [](tPatch& p) {
         // The noise in B takes a tenth of the mix and stands for the breath of the player.
         Waves(p, kTriangle, kNoise, 0.1f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0.15f, 0.3f, 0.9f, 0.2f);
         Vibrato(p, 4.8f, 0.35f, 0.6f);
         Mono(p, 0.06f);
         p.Octave = 2;
         Sends(p, 0.25f, 0.0f);
     }},
    {"Reed Lead",
     [](tPatch& p) {
         Waves(p, kClarinet, kOboe, 0.4f);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0.08f, 0.3f, 0.9f, 0.15f);
         Vibrato(p, 5.2f, 0.3f, 0.5f);
         Mono(p, 0.05f);
         p.Octave = 2;
         Level(p, 0.55f);
     }},
    {"Brass Lead",
     [](tPatch& p) {
         Waves(p, kTrumpet, kSaw, 0.35f);
         Filter(p, kLowPass, 0.35f, 0.15f);
         // The cutoff climbs from 0.35 to 0.70 and settles at 0.35 + 0.6 x 0.35 = 0.56. Its attack
         // of 0.12 is slower than the amplitude's 0.06, so the note brightens just after it has
         // begun to sound, as brass does.
         FilterEnv(p, 0.12f, 0.35f, 0.6f, 0.2f, 0.35f);
         AmpEnv(p, 0.06f, 0.3f, 0.85f, 0.2f);
         Voices(p, 2);
         p.Octave = 1;
     }},
    {"Sax Lead",
     [](tPatch& p) {
         Waves(p, kSax, kSaw, 0.15f);
         Filter(p, kLowPass, 0.5f, 0.2f);
         FilterEnv(p, 0.05f, 0.3f, 0.7f, 0.2f, 0.25f);
         Vibrato(p, 5.0f, 0.4f, 0.7f);
         Mono(p, 0.04f);
         p.Octave = 1;
         Level(p, 0.70f);
     }},
    {"Vox Lead",
     [](tPatch& p) {
         Waves(p, kVoxAh, kVoxEe, 0.5f);
         Lfo(p, 1, cLFOParams::kShapeTriangle, 0.4f, 0.8f);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0.1f, 0.3f, 0.9f, 0.3f);
         Vibrato(p, 5.0f, 0.3f, 0.5f);
         Mono(p, 0.08f);
         p.Octave = 2;
         Sends(p, 0.2f, 0.0f);
         Level(p, 0.55f);
     }},
    {"Screamer",
     [](tPatch& p) {
         Waves(p, kSaw, kSquare, 0.3f);
         Filter(p, kLowPass, 0.45f, 0.55f);
         FilterEnv(p, 0, 0.35f, 0.5f, 0.2f, 0.3f);
         // At 0.7 the Drive has little room left: 0.7 / 0.42 is limited to 1, and the level falls
         // to 0.7 of its value instead of 0.42. The rest of the headroom has to come from the
         // shaper's output gain.
         Drive(p, cWaveShapeParams::kShapeSoft, 0.7f, 0.6f, 0.5f);
         Mono(p, 0.05f);
         p.Octave = 2;
     }},
    {"Chip Lead",
     [](tPatch& p) {
         Waves(p, kPulse, kSquare, 0.0f);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         Drive(p, cWaveShapeParams::kShapeLoFi, 0.4f, 0.5f, 0.55f);
         Vibrato(p, 7.0f, 0.5f, 0.25f);
         Voices(p, 1);
         p.Octave = 2;
         Level(p, 0.75f);
     }},
    {"Glide Lead",
     [](tPatch& p) {
         Waves(p, kSaw, kSquare, 0.5f);
         Pitch(p, 0, 0, 0.05f);
         Filter(p, kLowPass, 0.55f, 0.3f);
         Mono(p, 0.3f);
         p.Octave = 2;
         Sends(p, 0.1f, 0.15f);
         Level(p, 0.50f);
     }},
    {"Ring Lead",
     [](tPatch& p) {
         Waves(p, kSaw, kSine, 0.6f, kRing);
         // B is a fourth above A (ratio about 1.33), so the ring modulation of the fundamentals
         // gives about 2.33 and 0.33 times A. Neither is an octave of the played note, which makes
         // the tone hollow and slightly foreign.
         Pitch(p, 0, 5);
         Filter(p, kLowPass, 0.6f, 0.2f);
         Mono(p, 0.04f);
         p.Octave = 2;
         Level(p, 0.60f);
     }},
    {"Fifth Lead",
     [](tPatch& p) {
         Pitch(p, 0, 7, 0.05f);
         Filter(p, kLowPass, 0.55f, 0.25f);
         FilterEnv(p, 0, 0.35f, 0.5f, 0.2f, 0.25f);
         Mono(p, 0.06f);
         p.Octave = 1;
         Level(p, 0.55f);
     }},
    {"Delay Lead",
     [](tPatch& p) {
         Waves(p, kSquare, kSaw, 0.4f);
         Filter(p, kLowPass, 0.55f, 0.2f);
         Echo(p, 2, 0.45f, 0.3f);
         Vibrato(p, 5.0f, 0.3f, 0.5f);
         Mono(p, 0.05f);
         p.Octave = 2;
         Level(p, 0.80f);
     }},
    {"Harmonica",
     [](tPatch& p) {
         Waves(p, kVintSqr2, kSawSqr, 0.3f);
         Filter(p, kBandPass, 0.55f, 0.3f);
         AmpEnv(p, 0.05f, 0.3f, 0.85f, 0.15f);
         // The depth belongs to the level set below: ScaleLevel multiplies both by 0.42, giving
         // 0.105 and 0.336, so the tremolo stays as deep in proportion.
         Tremolo(p, 5.5f, 0.25f);
         Voices(p, 3);
         p.Octave = 2;
         Level(p, 0.80f);
     }},
    {"Thin Pulse Lead",
     [](tPatch& p) {
         Waves(p, kVintSqr3, kPulse, 0.4f);
         Filter(p, kHighPass, 0.25f, 0.2f);
         Vibrato(p, 5.5f, 0.4f, 0.4f);
         Mono(p, 0.05f);
         p.Octave = 2;
     }},
};

// ---- C: pads

const cPresetDesign kPads[] = {
    {"Warm Pad",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.12f);
         Filter(p, kLowPass, 0.35f, 0.15f);
         AmpEnv(p, 0.45f, 0.5f, 0.8f, 0.6f);
         // The attack, decay and release match the amplitude envelope's, so the pad brightens as
         // it swells and darkens as it fades. The cutoff goes from 0.35 to 0.65 and holds at 0.35
         // + 0.7 x 0.3 = 0.56.
         FilterEnv(p, 0.45f, 0.5f, 0.7f, 0.6f, 0.3f);
         Chorus(p, 0.1f, 0.08f);
         Sends(p, 0.25f, 0.0f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Glass Pad",
     [](tPatch& p) {
         Waves(p, kFM2, kSine, 0.4f);
         Pitch(p, 0, 12);
         Filter(p, kHighPass, 0.15f, 0.1f);
         AmpEnv(p, 0.4f, 0.5f, 0.8f, 0.7f);
         Chorus(p, 0.08f, 0.06f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.75f);
     }},
    {"Choir Pad",
     [](tPatch& p) {
         Waves(p, kVoxAh, kVoxEe, 0.35f);
         Pitch(p, 0, 0, 0.1f);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0.45f, 0.5f, 0.9f, 0.6f);
         Vibrato(p, 4.5f, 0.2f, 0.8f);
         Chorus(p, 0.06f, 0.1f);
         Sends(p, 0.35f, 0.0f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Sweep Pad",
     [](tPatch& p) {
         Waves(p, kSaw, kSquare, 0.4f);
         Filter(p, kLowPass, 0.3f, 0.4f);
         Lfo(p, 3, cLFOParams::kShapeSine, 0.15f, 1.0f);
         // Row 3 carries LFO 4 to the cutoff. At 0.15 Hz one sweep takes about 6.7 s, so it is
         // heard across a held chord rather than within a note.
         Route(p, 3, cMM::kDestFilter, 0, 35);
         AmpEnv(p, 0.4f, 0.5f, 0.85f, 0.6f);
         Sends(p, 0.25f, 0.0f);
         Voices(p, 8);
     }},
    {"Dark Pad",
     [](tPatch& p) {
         Waves(p, kTriangle, kVintSaw1, 0.4f);
         Pitch(p, 0, -12, 0.1f);
         Filter(p, kLowPass, 0.2f, 0.2f);
         AmpEnv(p, 0.5f, 0.5f, 0.85f, 0.65f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.85f);
     }},
    {"Shimmer Pad",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.5f);
         // An octave and an octave and a fifth up are 2 and about 3 times the played pitch. Both
         // are its overtones, so the pad shimmers above a melody without adding foreign notes.
         Pitch(p, 12, 19);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0.4f, 0.5f, 0.8f, 0.7f);
         Chorus(p, 0.15f, 0.12f);
         Sends(p, 0.35f, 0.2f);
         Voices(p, 8);
         Level(p, 0.85f);
     }},
    {"Organ Pad",
     [](tPatch& p) {
         Waves(p, kOrgan2, kOrgan3, 0.5f);
         Pitch(p, 0, 0, 0.08f);
         Filter(p, kLowPass, 0.45f, 0.1f);
         AmpEnv(p, 0.35f, 0.4f, 0.9f, 0.5f);
         Chorus(p, 0.12f, 0.08f);
         Voices(p, 8);
         Level(p, 0.60f);
     }},
    {"Airy Pad",
     [](tPatch& p) {
         Waves(p, kSine, kNoise, 0.3f);
         Filter(p, kBandPass, 0.6f, 0.3f);
         AmpEnv(p, 0.5f, 0.5f, 0.8f, 0.7f);
         Sends(p, 0.4f, 0.0f);
         Voices(p, 8);
     }},
    {"Motion Pad",
     [](tPatch& p) {
         Waves(p, kSaw, kSawTri, 0.5f);
         Lfo(p, 1, cLFOParams::kShapeSine, 0.5f, 0.8f);
         Filter(p, kLowPass, 0.4f, 0.25f);
         AmpEnv(p, 0.4f, 0.5f, 0.85f, 0.6f);
         Sends(p, 0.25f, 0.1f);
         Voices(p, 8);
         Level(p, 0.60f);
     }},
    {"Soft Square Pad",
     [](tPatch& p) {
         Waves(p, kSquare, kSquare, 0.5f);
         Pitch(p, 0, 0, 0.15f);
         Filter(p, kLowPass, 0.3f, 0.1f);
         AmpEnv(p, 0.45f, 0.5f, 0.85f, 0.6f);
         Chorus(p, 0.1f, 0.07f);
         Voices(p, 8);
         Level(p, 0.70f);
     }},
    {"Bell Pad",
     [](tPatch& p) {
         Waves(p, kSine, kSine, 0.5f, kRingFixed);
         Pitch(p, 0, 7);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0.3f, 0.55f, 0.6f, 0.7f);
         Sends(p, 0.35f, 0.0f);
         Voices(p, 8);
     }},
    {"Wide Pad",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.3f);
         Filter(p, kLowPass, 0.4f, 0.15f);
         AmpEnv(p, 0.45f, 0.5f, 0.85f, 0.65f);
         Chorus(p, 0.2f, 0.18f, 0.3f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.55f);
     }},
    {"Evolving Pad",
     [](tPatch& p) {
         Waves(p, kSawSqr, kVintSaw2, 0.5f);
         Filter(p, kLowPass, 0.15f, 0.3f);
         AuxEnv(p, 0.6f, 0.6f, 0.6f, 0.6f, 1.0f);
         // The filter starts nearly closed at 0.15, and the auxiliary envelope opens it slowly
         // with its attack of 0.6. It comes through the matrix because Filter has set the filter
         // envelope's own amount to 0 and no FilterEnv follows.
         Route(p, 4, cMM::kDestFilter, 0, 40);
         AmpEnv(p, 0.4f, 0.5f, 0.85f, 0.7f);
         Sends(p, 0.3f, 0.1f);
         Voices(p, 8);
     }},
    {"Harp Pad",
     [](tPatch& p) {
         Waves(p, kHarps, kTriangle, 0.3f);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0.3f, 0.5f, 0.7f, 0.7f);
         Chorus(p, 0.1f, 0.06f);
         Sends(p, 0.35f, 0.0f);
         Voices(p, 8);
     }},
    {"Ghost Pad",
     [](tPatch& p) {
         Waves(p, kVoxEe, kSine, 0.3f);
         Filter(p, kHighPass, 0.2f, 0.25f);
         AmpEnv(p, 0.5f, 0.5f, 0.85f, 0.7f);
         Vibrato(p, 3.5f, 0.3f, 1.0f);
         Sends(p, 0.4f, 0.15f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Pulse Pad",
     [](tPatch& p) {
         Waves(p, kPulse, kSawSqr, 0.5f);
         Lfo(p, 2, cLFOParams::kShapeSine, 0.3f, 0.6f);
         // Row 2 is the tremolo's row in the init single. Pointing it at the oscillators ends the
         // tremolo, and ScaleLevel then sees another destination and leaves this LFO's 0.6
         // unchanged: it is no longer a loudness.
         Route(p, 2, cMM::kDestOsc, 0, 100);
         Filter(p, kLowPass, 0.4f, 0.2f);
         AmpEnv(p, 0.4f, 0.5f, 0.85f, 0.6f);
         Voices(p, 8);
         Level(p, 0.45f);
     }},
};

// ---- D: keys

const cPresetDesign kKeys[] = {
    {"Electric Piano",
     [](tPatch& p) {
         Waves(p, kEP1, kSine, 0.3f);
         // With tracking on, the cutoff follows the key, so the high notes do not turn dull under
         // a filter fixed at 0.55.
         Filter(p, kLowPass, 0.55f, 0.1f, false, true);
         AmpEnv(p, 0, 0.55f, 0.3f, 0.3f);
         Voices(p, 8);
     }},
    {"Tine Piano",
     [](tPatch& p) {
         Waves(p, kEP2, kTriangle, 0.2f);
         Pitch(p, 0, 12);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0, 0.5f, 0.25f, 0.3f);
         Voices(p, 8);
     }},
    {"Suitcase",
     [](tPatch& p) {
         Waves(p, kEP3, kSine, 0.25f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0, 0.55f, 0.3f, 0.3f);
         Tremolo(p, 4.5f, 0.3f);
         Voices(p, 8);
         Level(p, 0.80f);
     }},
    {"FM Keys",
     [](tPatch& p) {
         Waves(p, kFM3, kFM4, 0.4f);
         Filter(p, kLowPass, 0.65f, 0.1f);
         AmpEnv(p, 0, 0.5f, 0.2f, 0.3f);
         Voices(p, 8);
         Level(p, 0.75f);
     }},
    {"Drawbar Organ",
     [](tPatch& p) {
         Waves(p, kOrgan1, kOrgan2, 0.3f);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         // A sustain of 1 leaves the decay nothing to fall to: the note stands at full level until
         // the key is released, as an organ's does.
         AmpEnv(p, 0, 0.2f, 1.0f, 0.1f);
         Voices(p, 8);
     }},
    {"Rock Organ",
     [](tPatch& p) {
         Waves(p, kOrgan4, kOrgan1, 0.4f);
         Filter(p, kLowPass, 0.65f, 0.1f);
         AmpEnv(p, 0, 0.2f, 1.0f, 0.1f);
         Drive(p, cWaveShapeParams::kShapeSoft, 0.45f, 0.55f, 0.55f);
         Chorus(p, 0.25f, 0.05f);
         Voices(p, 8);
     }},
    {"Clavinet",
     [](tPatch& p) {
         Waves(p, kClavi, kPulse, 0.25f);
         Filter(p, kBandPass, 0.45f, 0.3f);
         FilterEnv(p, 0, 0.25f, 0.3f, 0.1f, 0.3f);
         AmpEnv(p, 0, 0.4f, 0.2f, 0.12f);
         Voices(p, 6);
     }},
    {"Harpsichord",
     [](tPatch& p) {
         Waves(p, kHarps, kSaw, 0.3f);
         Pitch(p, 0, 12);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0, 0.45f, 0.0f, 0.3f);
         Voices(p, 8);
     }},
    {"Soft Keys",
     [](tPatch& p) {
         Waves(p, kTriangle, kSine, 0.5f);
         Filter(p, kLowPass, 0.35f, 0.1f);
         AmpEnv(p, 0.01f, 0.5f, 0.3f, 0.35f);
         Voices(p, 8);
     }},
    {"Digital Piano",
     [](tPatch& p) {
         Waves(p, kEP4, kFM1, 0.3f);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0, 0.55f, 0.25f, 0.3f);
         Chorus(p, 0.12f, 0.06f);
         Voices(p, 8);
         Level(p, 0.80f);
     }},
    {"Toy Piano",
     [](tPatch& p) {
         Waves(p, kSquare, kSine, 0.6f);
         // Two octaves up is 4 times the played pitch. The sine there has 0.6 of the mix, which
         // gives the small, tinny ring of the toy.
         Pitch(p, 0, 24);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0, 0.35f, 0.0f, 0.2f);
         Voices(p, 6);
         p.Octave = 2;
         Level(p, 0.75f);
     }},
    {"Vibraphone",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.2f);
         Pitch(p, 0, 12);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         // With a sustain of 0 the note dies away even while the key is held, over about 2.2 s at
         // this decay. The release of 0.4 is shorter, so letting go damps it.
         AmpEnv(p, 0, 0.6f, 0.0f, 0.4f);
         Tremolo(p, 5.0f, 0.35f);
         Sends(p, 0.2f, 0.0f);
         Voices(p, 8);
         Level(p, 0.70f);
     }},
    {"Bell Keys",
     [](tPatch& p) {
         Waves(p, kFM2, kSine, 0.5f, kRing);
         // An octave and a fifth up is about 3 times A, so the fundamentals' sum and difference
         // are close to 4 and 2 times A. These are octaves of the note, and the bell stays in tune
         // when chords are played.
         Pitch(p, 0, 19);
         Filter(p, kLowPass, 0.7f, 0.1f);
         AmpEnv(p, 0, 0.55f, 0.0f, 0.45f);
         Sends(p, 0.25f, 0.0f);
         Voices(p, 8);
         Level(p, 0.90f);
     }},
    {"Chorus Organ",
     [](tPatch& p) {
         Waves(p, kOrgan3, kOrgan2, 0.4f);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0, 0.2f, 1.0f, 0.12f);
         Chorus(p, 0.3f, 0.1f);
         Voices(p, 8);
         Level(p, 0.55f);
     }},
    {"Wurly Keys",
     [](tPatch& p) {
         Waves(p, kEP4, kSquare, 0.2f);
         Filter(p, kLowPass, 0.45f, 0.15f);
         FilterEnv(p, 0, 0.35f, 0.4f, 0.2f, 0.25f);
         AmpEnv(p, 0, 0.5f, 0.3f, 0.25f);
         Tremolo(p, 6.0f, 0.2f);
         Voices(p, 8);
         Level(p, 0.60f);
     }},
    {"Upright Keys",
     [](tPatch& p) {
         Waves(p, kSaw, kTriangle, 0.5f);
         Filter(p, kLowPass, 0.4f, 0.1f, false, true);
         // The strike opens the cutoff from 0.4 to 0.75, and it sinks back to 0.4 at its own
         // decay. The amplitude decays a little more slowly, so the tone is mellow before it is
         // quiet.
         FilterEnv(p, 0, 0.45f, 0.0f, 0.3f, 0.35f);
         AmpEnv(p, 0, 0.55f, 0.2f, 0.3f);
         Voices(p, 8);
         Level(p, 0.80f);
     }},
};

// ---- E: plucks

const cPresetDesign kPlucks[] = {
    {"Saw Pluck",
     [](tPatch& p) {
         Filter(p, kLowPass, 0.15f, 0.3f);
         // The pluck comes from the filter: it opens to 0.75 and falls to 0.15 with a decay of
         // 0.25, just ahead of the amplitude's 0.3. With an equal or slower filter decay the note
         // would end bright.
         FilterEnv(p, 0, 0.25f, 0.0f, 0.2f, 0.6f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.25f);
         Voices(p, 8);
         Sends(p, 0.15f, 0.0f);
         Level(p, 0.60f);
     }},
    {"Square Pluck",
     [](tPatch& p) {
         Waves(p, kSquare, kSquare, 0.4f);
         Pitch(p, 0, 12);
         Filter(p, kLowPass, 0.2f, 0.25f);
         FilterEnv(p, 0, 0.22f, 0.0f, 0.2f, 0.55f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.2f);
         Voices(p, 8);
         Level(p, 0.70f);
     }},
    {"Harp Pluck",
     [](tPatch& p) {
         Waves(p, kHarps, kSine, 0.2f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0, 0.5f, 0.0f, 0.45f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
     }},
    {"Koto Pluck",
     [](tPatch& p) {
         Waves(p, kClavi, kTriangle, 0.4f);
         Pitch(p, 0, 12);
         Filter(p, kBandPass, 0.55f, 0.3f);
         AmpEnv(p, 0, 0.38f, 0.0f, 0.3f);
         Vibrato(p, 5.0f, 0.25f, 0.3f);
         Voices(p, 6);
     }},
    {"Marimba",
     [](tPatch& p) {
         Waves(p, kSine, kSine, 0.25f);
         // The overtone two octaves up, 4 times the played pitch, is the one a marimba's bars are
         // tuned to.
         Pitch(p, 0, 24);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0, 0.35f, 0.0f, 0.3f);
         Voices(p, 8);
     }},
    {"Kalimba",
     [](tPatch& p) {
         Waves(p, kSine, kFM1, 0.3f);
         Pitch(p, 0, 12);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0, 0.4f, 0.0f, 0.35f);
         Sends(p, 0.2f, 0.0f);
         Voices(p, 8);
     }},
    {"Steel Pluck",
     [](tPatch& p) {
         Waves(p, kVintSaw2, kSaw, 0.3f);
         Pitch(p, 0, 0, 0.06f);
         Filter(p, kHighPass, 0.12f, 0.1f);
         FilterEnv(p, 0, 0.3f, 0.0f, 0.2f, 0.0f);
         AmpEnv(p, 0, 0.42f, 0.0f, 0.3f);
         Voices(p, 8);
     }},
    {"Nylon Pluck",
     [](tPatch& p) {
         Waves(p, kTriangle, kBass3, 0.35f);
         Filter(p, kLowPass, 0.3f, 0.1f);
         FilterEnv(p, 0, 0.3f, 0.0f, 0.2f, 0.35f);
         AmpEnv(p, 0, 0.45f, 0.0f, 0.3f);
         Voices(p, 8);
     }},
    {"Echo Pluck",
     [](tPatch& p) {
         Waves(p, kSquare, kSaw, 0.3f);
         Filter(p, kLowPass, 0.25f, 0.25f);
         FilterEnv(p, 0, 0.2f, 0.0f, 0.2f, 0.5f);
         AmpEnv(p, 0, 0.28f, 0.0f, 0.2f);
         Echo(p, 2, 0.5f, 0.35f);
         Voices(p, 8);
     }},
    {"Resonant Pluck",
     [](tPatch& p) {
         Filter(p, kLowPass, 0.12f, 0.55f, true);
         FilterEnv(p, 0, 0.25f, 0.0f, 0.2f, 0.55f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.2f);
         Voices(p, 8);
         Level(p, 0.50f);
     }},
    {"Muted Pluck",
     [](tPatch& p) {
         Waves(p, kSquare, kTriangle, 0.5f);
         Filter(p, kLowPass, 0.1f, 0.2f);
         // The peak is only 0.1 + 0.4 = 0.5 and it is gone after a decay of 0.15, so the string
         // sounds damped by the hand.
         FilterEnv(p, 0, 0.15f, 0.0f, 0.1f, 0.4f);
         AmpEnv(p, 0, 0.2f, 0.0f, 0.1f);
         Voices(p, 8);
     }},
    {"Glass Pluck",
     [](tPatch& p) {
         Waves(p, kFM4, kSine, 0.3f);
         Pitch(p, 0, 24);
         Filter(p, kLowPass, 0.7f, 0.1f);
         AmpEnv(p, 0, 0.38f, 0.0f, 0.35f);
         Sends(p, 0.25f, 0.0f);
         Voices(p, 8);
     }},
    {"Bright Pluck",
     [](tPatch& p) {
         Waves(p, kSawSqr, kSaw, 0.5f);
         Filter(p, kHighPass, 0.2f, 0.15f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.22f);
         Voices(p, 8);
     }},
    {"Stab Pluck",
     [](tPatch& p) {
         Pitch(p, 0, 7, 0.05f);
         Filter(p, kLowPass, 0.2f, 0.3f);
         FilterEnv(p, 0, 0.22f, 0.0f, 0.15f, 0.5f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.15f);
         // The drive comes after two short envelopes with a sustain of 0. As the voices fade they
         // meet the shaper more softly, so the distortion is strongest in the stab itself. No
         // Level follows: the amount is the 1 that AmpEnv has set.
         Drive(p, cWaveShapeParams::kShapeSoft, 0.4f, 0.5f, 0.6f);
         Voices(p, 8);
     }},
    {"Bubble Pluck",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.2f);
         AuxEnv(p, 0, 0.15f, 0.0f, 0.1f, 0.5f);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0, 0.25f, 0.0f, 0.2f);
         Voices(p, 8);
     }},
    {"Chorus Pluck",
     [](tPatch& p) {
         Waves(p, kPulse, kSaw, 0.4f);
         Filter(p, kLowPass, 0.22f, 0.2f);
         FilterEnv(p, 0, 0.25f, 0.0f, 0.2f, 0.45f);
         AmpEnv(p, 0, 0.35f, 0.0f, 0.25f);
         Chorus(p, 0.15f, 0.1f);
         Voices(p, 8);
     }},
};

// ---- F: strings

const cPresetDesign kStrings[] = {
    {"String Section",
     [](tPatch& p) {
         // Only the spread is changed: the waves are the init single's, as in the other string
         // presets that have no Waves stroke. A new init sound would alter them all.
         Pitch(p, 0, 0, 0.15f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0.3f, 0.5f, 0.9f, 0.5f);
         Chorus(p, 0.1f, 0.1f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Slow Strings",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.12f);
         Filter(p, kLowPass, 0.45f, 0.1f);
         AmpEnv(p, 0.5f, 0.5f, 0.9f, 0.6f);
         Chorus(p, 0.08f, 0.1f);
         Sends(p, 0.35f, 0.0f);
         Voices(p, 8);
     }},
    {"Bright Strings",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.15f);
         Filter(p, kLowPass, 0.75f, 0.1f);
         AmpEnv(p, 0.25f, 0.5f, 0.9f, 0.45f);
         Chorus(p, 0.12f, 0.1f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Dark Strings",
     [](tPatch& p) {
         Waves(p, kSaw, kVintSaw1, 0.5f);
         Pitch(p, 0, 0, 0.1f);
         Filter(p, kLowPass, 0.3f, 0.1f);
         AmpEnv(p, 0.35f, 0.5f, 0.9f, 0.5f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.70f);
     }},
    {"Violin Solo",
     [](tPatch& p) {
         Waves(p, kSaw, kSawTri, 0.3f);
         Filter(p, kLowPass, 0.55f, 0.15f);
         AmpEnv(p, 0.15f, 0.4f, 0.9f, 0.3f);
         Vibrato(p, 5.5f, 0.45f, 0.35f);
         Mono(p, 0.06f);
         p.Octave = 2;
         Sends(p, 0.25f, 0.0f);
     }},
    {"Cello",
     [](tPatch& p) {
         Waves(p, kSaw, kSquare, 0.3f);
         Pitch(p, 0, -12);
         Filter(p, kLowPass, 0.35f, 0.15f);
         AmpEnv(p, 0.18f, 0.4f, 0.9f, 0.35f);
         Vibrato(p, 5.0f, 0.4f, 0.4f);
         Mono(p, 0.05f);
         p.Octave = 0;
         Level(p, 0.75f);
     }},
    {"Pizzicato",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.1f);
         Filter(p, kLowPass, 0.4f, 0.1f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.25f);
         Sends(p, 0.25f, 0.0f);
         Voices(p, 8);
         Level(p, 0.80f);
     }},
    {"Tremolo Strings",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.12f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0.2f, 0.5f, 0.9f, 0.4f);
         // ScaleLevel treats this depth like the level below it: 0.3 becomes 0.126 as 0.45 becomes
         // 0.189, and the ratio between the two stays.
         Tremolo(p, 7.0f, 0.3f);
         Voices(p, 8);
         Level(p, 0.45f);
     }},
    {"Synth Strings",
     [](tPatch& p) {
         Waves(p, kSawTri, kVintSaw1, 0.5f);
         Pitch(p, 0, 0, 0.2f);
         Filter(p, kLowPass, 0.45f, 0.2f);
         AmpEnv(p, 0.3f, 0.5f, 0.85f, 0.5f);
         Chorus(p, 0.15f, 0.14f);
         Voices(p, 8);
         Level(p, 0.60f);
     }},
    {"Chamber Strings",
     [](tPatch& p) {
         Waves(p, kSaw, kTriangle, 0.35f);
         Pitch(p, 0, 0, 0.08f);
         Filter(p, kLowPass, 0.5f, 0.1f);
         AmpEnv(p, 0.25f, 0.5f, 0.9f, 0.4f);
         Vibrato(p, 5.0f, 0.2f, 0.6f);
         Voices(p, 8);
         Level(p, 0.80f);
     }},
    {"Octave Strings",
     [](tPatch& p) {
         Pitch(p, 0, 12, 0.1f);
         Filter(p, kLowPass, 0.55f, 0.1f);
         AmpEnv(p, 0.3f, 0.5f, 0.9f, 0.5f);
         Chorus(p, 0.1f, 0.1f);
         Voices(p, 8);
         Level(p, 0.70f);
     }},
    {"Ensemble",
     [](tPatch& p) {
         Waves(p, kSawSqr, kSaw, 0.5f);
         Pitch(p, 0, 0, 0.25f);
         Filter(p, kLowPass, 0.5f, 0.15f);
         AmpEnv(p, 0.3f, 0.5f, 0.9f, 0.5f);
         Chorus(p, 0.2f, 0.18f, 0.25f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 8);
         Level(p, 0.50f);
     }},
    {"Swell Strings",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.12f);
         Filter(p, kLowPass, 0.2f, 0.15f);
         // The sustain of 1 keeps the filter at its peak of 0.2 + 0.4 = 0.6 for as long as the key
         // is held. Its attack of 0.5 is longer than the amplitude's 0.45, so the strings go on
         // brightening after they have reached full loudness.
         FilterEnv(p, 0.5f, 0.5f, 1.0f, 0.5f, 0.4f);
         AmpEnv(p, 0.45f, 0.5f, 0.9f, 0.5f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
    {"Glass Strings",
     [](tPatch& p) {
         Waves(p, kSaw, kSine, 0.35f);
         // B lies at about 3 times A's pitch, an overtone of the same note, so it reads as a
         // glassy edge and not as a second voice.
         Pitch(p, 0, 19);
         Filter(p, kLowPass, 0.6f, 0.1f);
         AmpEnv(p, 0.3f, 0.5f, 0.85f, 0.55f);
         Chorus(p, 0.1f, 0.08f);
         Voices(p, 8);
         Level(p, 0.75f);
     }},
    {"Viola",
     [](tPatch& p) {
         Waves(p, kVintSaw2, kSaw, 0.3f);
         Filter(p, kLowPass, 0.45f, 0.15f);
         AmpEnv(p, 0.16f, 0.4f, 0.9f, 0.35f);
         Vibrato(p, 5.2f, 0.4f, 0.4f);
         Mono(p, 0.05f);
         p.Octave = 1;
     }},
    {"String Pad Wide",
     [](tPatch& p) {
         Pitch(p, 0, 0, 0.4f);
         Filter(p, kLowPass, 0.45f, 0.1f);
         AmpEnv(p, 0.4f, 0.5f, 0.9f, 0.6f);
         Chorus(p, 0.12f, 0.15f, 0.2f);
         Sends(p, 0.4f, 0.0f);
         Voices(p, 8);
         Level(p, 0.65f);
     }},
};

// ---- G: effects

const cPresetDesign kEffects[] = {
    {"Noise Sweep",
     [](tPatch& p) {
         Waves(p, kNoise, kNoise, 0.0f);
         Filter(p, kBandPass, 0.4f, 0.45f);
         Lfo(p, 0, cLFOParams::kShapeTriangle, 0.25f, 1.0f);
         // Row 0 is the vibrato's row, and pitch means nothing to noise, so LFO 1 is free to sweep
         // the band. At 0.25 Hz it goes up and down once in 4 s.
         Route(p, 0, cMM::kDestFilter, 0, 40);
         AmpEnv(p, 0.2f, 0.5f, 0.9f, 0.5f);
         Sends(p, 0.3f, 0.0f);
         Level(p, 0.30f);
     }},
    {"Laser Zap",
     [](tPatch& p) {
         Waves(p, kSquare, kSaw, 0.3f);
         AuxEnv(p, 0, 0.25f, 0.0f, 0.1f, 1.0f);
         Pitch(p, 24, 24);
         Filter(p, kLowPass, 0.7f, 0.3f);
         AmpEnv(p, 0, 0.3f, 0.0f, 0.15f);
         Voices(p, 2);
     }},
    {"Siren",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.3f);
         Lfo(p, 0, cLFOParams::kShapeTriangle, 0.5f, 1.0f);
         // LFO 1 keeps the oscillators as its destination but with its own field and strength, in
         // place of the init routing's. At 0.5 Hz the triangle rises and falls once in 2 s.
         Route(p, 0, cMM::kDestOsc, 4, 30);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         Voices(p, 1);
         p.Octave = 2;
     }},
    {"Wind",
     [](tPatch& p) {
         Waves(p, kNoise, kNoise, 0.0f);
         Filter(p, kLowPass, 0.4f, 0.5f);
         // Random ramps glide from value to value, so the gusts come at no regular beat and
         // without the jumps that the stepped shape of Random Bleeps would make.
         Lfo(p, 0, cLFOParams::kShapeRandomRamp, 0.6f, 1.0f);
         Route(p, 0, cMM::kDestFilter, 0, 30);
         AmpEnv(p, 0.4f, 0.5f, 0.9f, 0.6f);
         Sends(p, 0.3f, 0.0f);
         Level(p, 0.85f);
     }},
    {"Ring Bells",
     [](tPatch& p) {
         Waves(p, kSine, kSine, 0.5f, kRing);
         // 17 semitones is a ratio of about 2.67, so the fundamentals' sum and difference lie at
         // 3.67 and 1.67 times A. They fit no overtone row, which gives the clang; compare the 19
         // of Bell Keys, which stays in tune.
         Pitch(p, 0, 17);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0, 0.6f, 0.0f, 0.55f);
         Sends(p, 0.35f, 0.1f);
         Voices(p, 8);
     }},
    {"Space Drone",
     [](tPatch& p) {
         Pitch(p, -12, 7, 0.4f);
         Filter(p, kLowPass, 0.35f, 0.35f);
         // Row 3 is not written here, so this very slow LFO, 10 s for a cycle, works on the init
         // single's target for LFO 4.
         Lfo(p, 3, cLFOParams::kShapeSine, 0.1f, 1.0f);
         AmpEnv(p, 0.5f, 0.5f, 0.9f, 0.7f);
         Echo(p, 5, 0.6f, 0.35f, true);
         Sends(p, 0.4f, 0.0f);
         Level(p, 0.75f);
     }},
    {"Bit Crusher",
     [](tPatch& p) {
         Waves(p, kSquare, kSaw, 0.5f);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         // In the crusher a lower Drive means finer steps. This 0.3 stands for about 4.6 bits, and
         // after the headroom step for 5.9 bits at a Drive of about 0.25, so the quieter voices
         // are crushed as coarsely as before in proportion.
         Drive(p, cWaveShapeParams::kShapeLoFi, 0.3f, 0.5f, 0.3f);
         Voices(p, 4);
     }},
    {"Riser",
     [](tPatch& p) {
         AuxEnv(p, 0.55f, 0.5f, 1.0f, 0.3f, 0.5f);
         Filter(p, kHighPass, 0.2f, 0.3f);
         AmpEnv(p, 0.3f, 0.5f, 1.0f, 0.3f);
         Pitch(p, 0, 0, 0.2f);
         Voices(p, 2);
         Level(p, 0.70f);
     }},
    {"Falling Star",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.4f);
         AuxEnv(p, 0, 0.55f, 0.0f, 0.4f, 1.0f);
         // The negative percent turns the envelope round. It starts at its full value and runs
         // down to 0, so what it does to the oscillators is strongest at the start of the note and
         // fades out with it: the decay of 0.55 is the same as the amplitude's.
         Route(p, 4, cMM::kDestOsc, 4, -50);
         Pitch(p, 24, 24);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0, 0.55f, 0.0f, 0.4f);
         Sends(p, 0.3f, 0.2f);
     }},
    {"Robot Voice",
     [](tPatch& p) {
         Waves(p, kVoxAh, kSquare, 0.5f, kRingFixed);
         Filter(p, kBandPass, 0.5f, 0.3f);
         Voices(p, 2);
     }},
    {"Alarm",
     [](tPatch& p) {
         Waves(p, kSquare, kSquare, 0.0f);
         // The square shape has two values and nothing between them, so at 4 Hz the alarm switches
         // between two states four times a second instead of gliding like Siren.
         Lfo(p, 0, cLFOParams::kShapeSquare, 4.0f, 1.0f);
         Route(p, 0, cMM::kDestOsc, 4, 20);
         Filter(p, kLowPass, 0.6f, 0.1f);
         Voices(p, 1);
         p.Octave = 2;
         Level(p, 0.55f);
     }},
    {"Ocean Surf",
     [](tPatch& p) {
         Waves(p, kNoise, kNoise, 0.0f);
         Filter(p, kLowPass, 0.35f, 0.2f);
         Tremolo(p, 0.15f, 0.25f);
         Lfo(p, 3, cLFOParams::kShapeSine, 0.15f, 1.0f);
         // Two LFOs run at the same 0.15 Hz because a row has a single target: LFO 3 moves the
         // loudness and LFO 4 the cutoff. A new rate has to go into both lines, or the swell and
         // the brightness of a wave drift apart.
         Route(p, 3, cMM::kDestFilter, 0, 25);
         AmpEnv(p, 0.45f, 0.5f, 0.9f, 0.6f);
         Sends(p, 0.35f, 0.0f);
         Level(p, 0.25f);
     }},
    {"Sync Scream",
     [](tPatch& p) {
         Waves(p, kSaw, kSaw, 0.4f, kSync);
         Lfo(p, 1, cLFOParams::kShapeTriangle, 0.5f, 0.6f);
         Filter(p, kLowPass, 0.6f, 0.3f);
         Drive(p, cWaveShapeParams::kShapeSoft, 0.5f, 0.6f, 0.5f);
         Mono(p, 0.1f);
     }},
    {"Metal Hit",
     [](tPatch& p) {
         Waves(p, kSquare, kSine, 0.5f, kRing);
         // 13 semitones is about 2.12 times A, so the fundamentals' products lie at 3.12 and 1.12
         // times A. The lower one almost meets the played pitch and beats roughly against it if
         // both are heard.
         Pitch(p, 0, 13);
         Filter(p, kHighPass, 0.3f, 0.2f);
         AmpEnv(p, 0, 0.35f, 0.0f, 0.3f);
         Sends(p, 0.3f, 0.0f);
         Voices(p, 6);
         Level(p, 0.80f);
     }},
    {"Echo Drops",
     [](tPatch& p) {
         Waves(p, kSine, kTriangle, 0.3f);
         Pitch(p, 12, 12);
         Filter(p, kFilterOff, 0.0f, 0.0f);
         AmpEnv(p, 0, 0.25f, 0.0f, 0.2f);
         Echo(p, 1, 0.6f, 0.4f, true);
         Voices(p, 6);
     }},
    {"Random Bleeps",
     [](tPatch& p) {
         Waves(p, kSquare, kSine, 0.4f);
         Lfo(p, 0, cLFOParams::kShapeRandomStep, 8.0f, 1.0f);
         Route(p, 0, cMM::kDestOsc, 4, 25);
         Filter(p, kLowPass, 0.65f, 0.2f);
         Echo(p, 1, 0.4f, 0.25f);
         Voices(p, 1);
         p.Octave = 2;
         Level(p, 0.45f);
     }},
};

// The designs of one bank. The position in the array is the slot, and so the program number by
// which a project selects the preset: the demo project asks for bank 0, program 1 and gets Saw
// Bass. Moving or inserting a design changes what existing selections play, so new ones belong at
// the end.
struct cBankDesign
{
    const cPresetDesign* presets;
    int32_t count;
};

// Takes the count from the array's own bound, so it follows when a design is added. The array is
// passed by reference for this; as a plain pointer it would have lost its length.
template <int32_t N>
constexpr cBankDesign Bank(const cPresetDesign (&presets)[N])
{
    return {presets, N};
}

// The order gives the bank number and, in WriteFactoryBanks, the letter of the file: kBasses is
// bank 0 and GlobalA. An initializer longer than the bank count does not compile, but a shorter
// one does, and leaves banks with a count of 0 that hold nothing but init sounds.
const cBankDesign kBanks[cAnalogueSynthPresetStore::kGlobalBankCount] = {
    Bank(kBasses), Bank(kLeads), Bank(kPads), Bank(kKeys), Bank(kPlucks), Bank(kStrings), Bank(kEffects)};

// The designs balance the presets against each other, one note each; every
// preset then plays this much lower (about -7.5 dB), so that chords and a
// whole arrangement at the desk's default faders stay below full scale.
constexpr float kHeadroom = 0.42f;

// The amplitude envelope's amount, and a tremolo's depth, which swings it.
void ScaleLevel(tPatch& p, float factor)
{
    // This multiplies in place, so a second pass over the same patch would lower it again.
    // DesignBank calls LeaveHeadroom once for each slot, after the design has set its final level.
    p.AmpEnv.Amount *= factor;
    // The tremolo's LFO adds to the amplitude envelope's amount, so it has to shrink with it.
    // Suitcase goes from 0.80 with a depth of 0.3 to 0.336 with 0.126; an unscaled 0.3 would
    // almost silence it at each swing. The row is checked first because a design may have sent LFO
    // 3 elsewhere.
    const cModMatrixRow& tremolo = p.Mod.rows[cModMatrix::kSourceLFO1 + 2];
    if (tremolo.Dest == cModMatrix::kDestAmpEnv && tremolo.Par == cEnvelopeParams::kFieldAmount)
        p.GetLFO(2).Amount *= factor;
}

// A shaped drive distorts by how loud the voices reach it, and its output
// gain is (0.6 Out + 0.4)(1 - 0.3 Drive) whatever goes in. The voices keep
// meeting it as designed (Drive rises while the level falls by as much),
// and Drive and Out lower its output, as far as their ranges allow.
void LowerShapedDrive(tPatch& p)
{
    cWaveShapeParams& drive = p.WS;
    // The Drive that makes up for voices at 0.42 of their level, limited to the knob's range: 0.4
    // becomes 0.95, while 0.5 would need 1.19 and stops at 1. From 0.42 upwards the limit applies.
    const float raised = std::min(1.0f, drive.Drive / kHeadroom);
    // Lowers the voices by just as much as Drive went up, so their product is unchanged. That is
    // 0.42 while the limit is not reached; for Screamer, with 0.7 raised to 1, it is 0.7. The
    // ratio needs a Drive above 0, and the designs with a soft or hard shape have 0.4 to 0.7.
    ScaleLevel(p, drive.Drive / raised);
    // How much the higher Drive lowers the output by itself. For Acid Line it is (1 - 0.3 x 0.952)
    // / (1 - 0.3 x 0.4) = 0.714 / 0.88 = 0.81. It reads the designed Drive, so the new one may be
    // stored only after this.
    const float driveGain = (1.0f - 0.3f * raised) / (1.0f - 0.3f * drive.Drive);
    // The output factor still wanted from Out once Drive has done its part. For Acid Line: (0.6 x
    // 0.6 + 0.4) x 0.42 / 0.81 = 0.39.
    const float outGain = (0.6f * drive.Out + 0.4f) * kHeadroom / driveGain;
    drive.Drive = raised;
    // Solves 0.6 Out + 0.4 for Out. The factor cannot go below 0.4, so Acid Line's 0.39 gives an
    // Out of 0 and the preset ends slightly louder than the exact headroom. A gentler design, say
    // Drive 0.2 with Out 0.9, would come to a factor of 0.43 and an Out of 0.05.
    drive.Out = std::max(0.0f, (outGain - 0.4f) / 0.6f);
}

// The crusher's steps are a fixed share of full scale, 2^-(1 + 15 (1 -
// Drive)^4): quieter voices get as many more bits as keep their steps in
// proportion, so they crush as designed (and do not fall below one step).
void LowerCrushedDrive(tPatch& p)
{
    cWaveShapeParams& drive = p.WS;
    // The full headroom goes on the voices, and Out stays as designed: with the steps shrunk in
    // the same proportion below, the crushed signal is already lower by that factor.
    ScaleLevel(p, kHeadroom);
    // The logarithm of 0.42 is negative, about -1.25, so subtracting it adds 1.25 bits. Lo-Fi Bass
    // with a Drive of 0.55 has 1 + 15 x 0.45^4 = 1.62 bits and gets 2.87: a step of 0.326 of full
    // scale becomes 0.137, which is 0.42 times as much.
    const float bits = 1.0f + 15.0f * std::pow(1.0f - drive.Drive, 4.0f) - std::log2(kHeadroom);
    // The bits formula solved for Drive: 2.87 bits give 1 - (1.87 / 15)^0.25 = 0.41. The root is
    // always taken of a positive number, since bits is above 2 here. A design near Drive 0 would
    // ask for more than 16 bits and come out negative, which the clamp turns into 0.
    drive.Drive = std::clamp(1.0f - std::pow((bits - 1.0f) / 15.0f, 0.25f), 0.0f, 1.0f);
}

// Lowers a finished patch by kHeadroom in the way its drive needs. The level alone will do without
// a drive or with the shape that only equalizes; the other shapes react to how loud the voices
// are, so their Drive has to be moved with the level to keep the sound.
void LeaveHeadroom(tPatch& p)
{
    const bool drive = p.WS.Enable != 0;
    // The crusher is sorted out first because its correction goes the other way: its Drive is
    // lowered, while the other shapes have theirs raised.
    if (drive && p.WS.Shape == cWaveShapeParams::kShapeLoFi)
        LowerCrushedDrive(p);
    else if (drive && p.WS.Shape != cWaveShapeParams::kShapeEQOnly)
        LowerShapedDrive(p);
    else
        ScaleLevel(p, kHeadroom);
}

// The slots after the designs keep the init sound, at the designs' level:
// a MIDI file's program change lands on them as often as on a design.
void DesignBank(cAnalogueSynthPresetStore& store, int32_t bank)
{
    // Works on a bank whose slots still hold the init sound, since the strokes set only part of a
    // patch. The loop runs over the slots and not the designs, so a design beyond kSlotCount would
    // be left out without a message.
    const cBankDesign& design = kBanks[bank];
    for (int32_t slot = 0; slot < cAnalogueSynthPresetStore::kSlotCount; ++slot)
    {
        // A reference into the store: the strokes and the headroom step edit the patch that
        // SaveBank writes afterwards.
        tPatch& patch = store.GetSingle(cAnalogueSynthPresetStore::MakeId(bank, slot));
        if (slot < design.count)
        {
            patch.SetName(design.presets[slot].name);
            design.presets[slot].design(patch);
        }
        // Outside the test above, so that the untouched init slots are lowered as well, and after
        // the design, because AmpEnv and Level set the amount outright and would undo it.
        LeaveHeadroom(patch);
    }
}
} // namespace

// Designs the banks and writes each as Instruments/Kest/GlobalA.bnk, GlobalB.bnk and so on below
// the given folder. The global file system registry is exchanged for a private one while it works
// and put back at the end, so nothing else may use the registry in the meantime. True only if all
// banks were saved.
bool WriteFactoryBanks(const std::string& resources)
{
    namespace fs = std::filesystem;
    // The bank writer works on the "Doc" mount; here it is the content folder.
    cFileSystemRegistry* outer = gFileSystemRegistry;
    // The new registry is not kept in a variable: the lines below reach it through
    // gFileSystemRegistry and rely on its constructor to put it there. That is why the caller's
    // registry is remembered before this line.
    new cFileSystemRegistry();
    gFileSystemRegistry->Mount(new File::cFileSystemDisk("Doc", resources.c_str()));
    // One new store for all banks, so each bank is designed from init sounds. It is freed on
    // return, after the caller's registry is back in place.
    auto store = std::make_unique<cAnalogueSynthPresetStore>();
    bool ok = true;
    for (int32_t bank = 0; bank < cAnalogueSynthPresetStore::kGlobalBankCount; ++bank)
    {
        DesignBank(*store, bank);
        char path[64];
        // The letter follows from the bank number: 0 gives GlobalA and 6 gives GlobalG. The path
        // has no extension; the message and the clean-up below add .bnk to name the file on disk.
        std::snprintf(path, sizeof(path), "Instruments/Kest/Global%c", 'A' + bank);
        const bool saved = SaveBank(*store, bank, path, nullptr);
        if (!saved)
            std::fprintf(stderr, "resgen: could not write %s.bnk\n", path);
        // A bank that fails does not end the loop: the others are still written, each failure is
        // reported, and the result stays false from then on.
        ok &= saved;
        // A rebuild replaces the content; it keeps no backups.
        std::error_code ignored;
        // With the error_code this form does not throw. A first build has no backup to remove, and
        // failing to remove one does not make the banks any less complete, so the outcome is not
        // looked at.
        fs::remove(fs::path(resources) / (std::string(path) + ".bnk.bak"), ignored);
    }
    // The global is the only pointer to the private registry, so it is deleted before the caller's
    // is put back; the other way round the private one would leak and could not be reached any
    // more.
    delete gFileSystemRegistry;
    gFileSystemRegistry = outer;
    return ok;
}
