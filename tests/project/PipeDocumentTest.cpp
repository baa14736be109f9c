/*
 * Checks that nine kinds of document reader refuse a named pipe lying at the document's name. The
 * test saves a real project and makes the folders first, then holds a table in which a row pairs a
 * pipe's path with a callable that runs one reader and reduces its outcome to a string. No reader
 * runs until cPipeWatch has put the pipes in place, since the callables are only stored while the
 * table is built. The loop then compares each string with the expected one, and the watch, alive
 * until the loop ends, finally tells whether a reader waited.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "PipeWatch.h"
#include "ProjectFixture.h"
#include "audio/Sample.h"
#include "base/Delegate.h"
#include "base/SettingsFile.h"
#include "base/Zip.h"
#include "instruments/pads/TriggerPadSet.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "mixer/EffectChainFile.h"
#include "mixer/EffectRack.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileSong.h"
#include "ScratchFolderLacks.h"

// A named pipe where a document is looked for: a reader that opened it would
// wait for a writer, for ever, with the program held behind it. Every kind of
// document is refused at once instead, with its reader's own text for a file
// that cannot be opened, and the pipe is left as it was.
namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

// The smallest body a settings delegate can be bound to. It has no values, so what ReadSettings
// returns depends on the file alone.
struct cSettingsBody
{
    void Serialise(Base::cSerialise&) {}
};

// What the settings reader said on standard error.
std::string ReadSettings(const char* name)
{
    cSettingsBody body;
    // Capture spans just the read, and GetCapturedStderr ends it, so the test's own messages stay
    // out of the compared text.
    testing::internal::CaptureStderr();
    const eSettingsRead read = ReadSettingsFile(name, 1.0f, cDelegate(&body, &cSettingsBody::Serialise));
    const std::string said = testing::internal::GetCapturedStderr();
    // The message is returned for kDamaged alone. With another result the string is "read", so a
    // match on the message also proves the result code.
    return read == eSettingsRead::kDamaged ? said : "read";
}

class cPipeDocumentTest : public cProjectFixture
{
protected:
    std::string LoadProject(const char* path)
    {
        // A new project object for each load, so no error text of an earlier load can be taken for
        // this one's.
        project = std::make_unique<cProject>();
        return project->Load(cGenString(path)) == eLoadResult::kLoaded ? "loaded" : project->GetErrorText().CStr();
    }
};

TEST_F(cPipeDocumentTest, APipeAtADocumentsNameIsRefusedAtOnceWithItsReadersText)
{
    SKIP_WHERE_SCRATCH_FOLDER_LACKS(eScratchNeed::kNamedPipe);
    NewProject("User/Projects/Song.prj");
    ASSERT_TRUE(project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kLastSave));
    // The saved song gives up its name to the pipe, while Package.prj stays readable: the load has
    // to get past the project file to reach the song at all.
    fs::remove(Native("User/Projects/Song.prj/Package.sng"));
    // A pipe cannot be made in a folder that does not exist. "Piped.vrx" is itself a folder,
    // because the pad bank's pipe is the Package.vrx inside it.
    for (const char* folder : {"User/Projects/Piped.prj", "User/Kest Banks", "User/Samples", "User/MIDI",
                               "User/FX Favourites", "User/VRX Banks/Piped.vrx", "User/Archives"})
        fs::create_directories(Native(folder));

    const struct
    {
        const char* what;
        const char* pipe;
        // Run later, from the loop; it gives "read" or "loaded" on success, otherwise the reader's
        // text or plain "refused".
        std::function<std::string()> read;
        const char* said;
    } cases[] = {
        {"settings file", "GlobalSettings.dat", [] { return ReadSettings("GlobalSettings.dat"); },
         "The settings file \"GlobalSettings.dat\" is damaged (it is not a regular file) and has no readable backup: "
         "using the defaults\n"},
        {"project file", "User/Projects/Piped.prj/Package.prj", [&] { return LoadProject("User/Projects/Piped.prj"); },
         "The project file could not be opened."},
        {"song file", "User/Projects/Song.prj/Package.sng", [&] { return LoadProject("User/Projects/Song.prj"); },
         "The song file is missing."},
        {"sound bank", "User/Kest Banks/Piped.bnk",
         []() -> std::string {
             auto bank = std::make_unique<cAnalogueSynthBank>();
             // Local to the callable, so the text has to leave as a std::string; that is why the
             // return type is spelled out.
             cGenStringFixed<128> error;
             return ReadBankFile(*gFileSystemRegistry->FindFileSystem("Doc"), cGenString("User/Kest Banks/Piped.bnk"),
                                 nullptr, *bank, error)
                        ? "read"
                        : error.CStr();
         },
         "Bank file missing."},
        {"sample", "User/Samples/Piped.wav",
         [] {
             cSample* sample = cSample::Load("User/Samples/Piped.wav", 0);
             // The reference is given back before the return; afterwards the pointer is only
             // tested for null, never followed.
             if (sample)
                 sample->Release();
             return sample ? "read" : cSample::GetErrorText();
         },
         "Couldn't open file"},
        {"MIDI file", "User/MIDI/Piped.mid",
         []() -> std::string {
             cGenStringFixed<128> error;
             std::unique_ptr<cMIDIFileSong> song(LoadMIDIFile("User/MIDI/Piped.mid", error));
             return song ? "read" : error.CStr();
         },
         "Could not open file."},
        {"effect chain", "User/FX Favourites/Piped.qfx",
         [] {
             // This reader answers only yes or no here, so the case proves the refusal but not its
             // reason.
             cEffectRack rack;
             return EffectChainFile::Load(gFileSystemRegistry->FindFileSystem("Doc"), "User/FX Favourites/Piped.qfx",
                                          rack)
                        ? "read"
                        : "refused";
         },
         "refused"},
        {"pad bank", "User/VRX Banks/Piped.vrx/Package.vrx",
         [] {
             auto set = std::make_unique<cTriggerPadSet>();
             return set->Load(cGenString("User/VRX Banks/Piped.vrx"), nullptr) ? "read" : "refused";
         },
         "refused"},
        {"project archive", "User/Archives/Piped.zip",
         [] {
             // Only kResultFailed counts as a refusal. Some other error code would come out as
             // "read" and fail the case.
             return Zip::cZipExtractor().ExtractArchive(Native("User/Archives/Piped.zip").c_str(),
                                                        Native("User/Projects").c_str(), false) == Zip::kResultFailed
                        ? "refused"
                        : "read";
         },
         "refused"},
    };
    std::vector<std::string> pipes;
    for (const auto& c : cases)
        pipes.push_back(Native(c.pipe));
    cPipeWatch watch(pipes);
    // Stops here if the pipes are not there: a text such as "Bank file missing." would not by
    // itself tell a pipe from an absent file.
    ASSERT_TRUE(watch.Made());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(), c.said);
        // Asked after the read, so a reader that deleted the pipe or put a regular file in its
        // place is caught even when its text is right.
        EXPECT_TRUE(fs::is_fifo(Native(c.pipe)));
    }
    EXPECT_EQ(watch.Stop(), "") << "a reader waited on the pipe";
}
} // namespace
} // namespace ProjectTest
