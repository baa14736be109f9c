// Reads arbitrary bytes as the "Package.vrx" of a bank package in a scratch
// "Doc" folder into a pad module. A load that fails must leave the module as
// it was; one that succeeds must leave every value in its range, write the
// same set again and play all sixteen pads into finite sound.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "audio/AudioBuffer.h"
#include "audio/AudioEvent.h"
#include "base/DeletableRoots.h"
#include "base/File.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/SerialiseXML.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"

namespace
{
// The input is stored as the package file beside a fixed "Kick.wav", and the module's state is
// serialised to text before the load. That text is the yardstick: after a refused load the module
// must serialise to it again. After an accepted load the set is checked, written, read back and
// written once more, and the two new texts must agree before the pads are played. The module is
// static, so an input starts from the state the one before it left.
constexpr const char* kPackage = "User/VRX Banks/Fuzz.vrx";

// Unlike assert, this stays active when NDEBUG is defined, so calls that do real work, such as
// Begin() and Serialise(), can be made inside it.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    // Truncating matters because the same path is written for each input: a shorter one must not
    // keep the tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// A short stereo WAV, so pads that name "Kick.wav" have a sample.
std::string KickWav()
{
    std::string wav = "RIFF\x00\x00\x00\x00WAVEfmt ";
    const uint8_t format[] = {16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0};
    wav.append(reinterpret_cast<const char*>(format), sizeof(format));
    // 400 frames of two 16-bit channels make 1600 bytes, which is what the loop below appends as
    // 800 samples.
    const uint32_t dataBytes = 400 * 4;
    wav += "data";
    wav.append(reinterpret_cast<const char*>(&dataBytes), 4);
    for (uint32_t i = 0; i < 400 * 2; ++i)
    {
        // The subtraction wraps in unsigned arithmetic and the cast brings the sign back: i = 0
        // gives -10000, and i = 11 gives 10967 - 10000 = 967.
        const int16_t sample = int16_t((i * 997) % 20000 - 10000);
        wav.append(reinterpret_cast<const char*>(&sample), 2);
    }
    const uint32_t riffBytes = uint32_t(wav.size() - 8);
    wav.replace(4, 4, reinterpret_cast<const char*>(&riffBytes), 4);
    return wav;
}

struct cScratch
{
    cScratch()
    {
        folder = scratch.Path();
        // The package folder has to exist before anything is written into it, since opening an
        // output file does not create folders.
        std::filesystem::create_directories(folder + "/" + kPackage);
        const std::string kick = KickWav();
        WriteFile(folder + "/" + kPackage + "/Kick.wav", kick.data(), kick.size());
        registry.Mount(new File::cFileSystemDisk("Native", ""));
        registry.Mount(new File::cFileSystemDisk("Doc", folder.c_str()));
        AddDeletableRoot(folder.c_str());
    }

    cFuzzScratch scratch{"pad-bank-fuzz"};
    std::string folder;
    cFileSystemRegistry registry;
};

bool Finite(float x) { return std::isfinite(x); }

void CheckSet(const cTriggerPadSet& set)
{
    for (const cTriggerPadData& pad : set.pads)
    {
        // Three buses, the same number that PlayEveryPad renders.
        Require(pad.bus >= 0 && pad.bus < 3);
        Require(pad.direction >= 0 && pad.direction < 4);
        Require(pad.triggerMode >= 0 && pad.triggerMode < 3);
        Require(pad.transpose >= -24 && pad.transpose <= 24);
        Require(pad.fineTune >= -50 && pad.fineTune <= 50);
        // Volume and pan are only required to be finite; no range is imposed on them here.
        Require(Finite(pad.volume) && Finite(pad.pan));
        const cEnvelopeParams& envelope = pad.ampEnvelope;
        Require(Finite(envelope.A) && Finite(envelope.D) && Finite(envelope.S) && Finite(envelope.R) &&
                Finite(envelope.Amount));
        // A sample path taken from the file may not contain a step up to a parent folder.
        Require(!PathHasParentPart(pad.samplePath));
    }
    for (const cTriggerPadOutput& output : set.outputs)
    {
        // Output filter types start at 1, so 0 is rejected here although it is accepted for the
        // pad fields above.
        Require(output.filter.type >= 1 && output.filter.type < 4);
        Require(Finite(output.rev) && Finite(output.del) && Finite(output.filter.cutoff) && Finite(output.filter.q));
    }
}

std::string Write(cTriggerPad& pads)
{
    File::cFileMemoryWrite stream;
    Base::cSerialiseXML serialiser(1.0f, &stream, 0);
    Require(serialiser.Begin());
    // The same Serialise() call writes here and reads in Read(); the stream given to the
    // serialiser makes the difference.
    Require(pads.Serialise(serialiser, nullptr, nullptr));
    Require(serialiser.End());
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

void Read(cTriggerPad& pads, const std::string& xml)
{
    // The stream is handed a pointer to the bytes of xml, which the caller keeps alive throughout.
    File::cFileMemoryRead stream(reinterpret_cast<const uint8_t*>(xml.data()), int(xml.size()));
    Base::cSerialiseXML serialiser(1.0f, &stream, 0);
    Require(serialiser.Begin());
    Require(pads.Serialise(serialiser, nullptr, nullptr));
    serialiser.End();
}

void PlayEveryPad(cTriggerPad& pads)
{
    for (int32_t pad = 0; pad < 16; ++pad)
    {
        cAudioEvent note;
        note.type = kAudioEventNoteOn;
        note.SetNote(uint8_t(48 + pad), 127);
        // The source goes in the top byte and the ids run from 1 to 16, so the sixteen notes have
        // distinct, nonzero ids.
        note.wordB = (kVoiceSourceSequencer << 24) | uint32_t(pad + 1);
        pads.PostEvent(note);
    }
    std::vector<float> samples(128 * 2);
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatFloat, 128, 2, samples.data());
    // Four blocks of 128 frames cover about 11.6 ms, so it is the start of each sound that is
    // tested.
    for (int32_t block = 0; block < 4; ++block)
        for (int32_t bus = 0; bus < 3; ++bus)
        {
            cAudioProcessInfo info;
            info.sampleRate = 44100.0f;
            info.secondsPerSample = 1.0f / 44100.0f;
            info.duration = 128.0f / 44100.0f;
            info.outputIndex = bus;
            // Clearing before each bus keeps the finite check below to what this one call
            // produced.
            std::fill(samples.begin(), samples.end(), 0.0f);
            pads.Process(info, buffer);
            for (float x : samples)
                Require(std::isfinite(x));
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cScratch scratch;
    // Built after scratch, so the file systems are already mounted when the instrument is made.
    static cTriggerPadInstrument instrument(nullptr, false);
    cTriggerPad& pads = *instrument.GetPads();
    WriteFile(scratch.folder + "/" + kPackage + "/Package.vrx", data, size);
    // Taken before LoadBank(), as there is nothing to compare a failed load with afterwards.
    const std::string before = Write(pads);
    const int32_t index = pads.GetActiveSetIndex();
    if (!pads.LoadBank(cGenString(""), cGenString(kPackage), false))
    {
        Require(pads.GetActiveSetIndex() == index);
        Require(Write(pads) == before);
        return 0;
    }
    CheckSet(pads.GetActiveSet());
    const std::string written = Write(pads);
    // Reading into the same module replaces the loaded set with its written form; a value lost or
    // altered on the way shows up as a different text below.
    Read(pads, written);
    CheckSet(pads.GetActiveSet());
    Require(Write(pads) == written);
    // Playing comes after the texts are compared, so sounding voices have no part in that
    // comparison.
    PlayEveryPad(pads);
    return 0;
}
