/*
 * Runs nine ways of writing a file against something already lying at "<target>.tmp", first a
 * regular file, then a symbolic link to a file outside the data folder. Writers() supplies a row
 * per writer with its target and a callable, and the single test walks that table once for each
 * kind of planted entry, 18 cases in all. Each case plants its entry, writes twice, then examines
 * the target, the planted entry and the outside file. Cases the scratch folder cannot support are
 * collected and reported after the others have run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

#include "ProjectFixture.h"
#include "audio/WavFile.h"
#include "base/Delegate.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/Serialise.h"
#include "base/SettingsFile.h"
#include "base/Zip.h"
#include "instruments/pads/TriggerPad.h"
#include "instruments/pads/TriggerPadInstrument.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "mixer/EffectChainFile.h"
#include "mixer/EffectRack.h"
#include "ScratchFolderLacks.h"

// Every writer of the program, with a file of the user's and then a link
// lying where the old fixed temporary "<target>.tmp" would go: the target is
// written, the user's file keeps its bytes, the link stays a link and the
// file it names outside the data folder is never written through.
namespace ProjectTest
{
namespace
{
namespace fs = std::filesystem;

// A settings body with one value to store; the default of 42 lies inside the 0 to 100 range given
// to SerialiseInt32.
struct cOneValue
{
    void Serialise(Base::cSerialise& s) { s.SerialiseInt32("Value", &value, 0, 100); }
    int32_t value = 42;
};

// Looks "Doc" up at each call and dereferences the result, so the file system has to be registered
// by then.
File::cFileSystem& Doc() { return *gFileSystemRegistry->FindFileSystem("Doc"); }

struct cWriter
{
    const char* name;
    // The file or package folder it writes, in "Doc".
    const char* target;
    // Does one complete write and returns whether it succeeded; the test calls it twice in a row.
    std::function<bool()> write;
};

class PlantedTemporaryTest : public cProjectFixture
{
protected:
    // The project and song rows make the same Save call. They differ only in the target, and so in
    // which of the two files has an entry planted beside it.
    std::vector<cWriter> Writers()
    {
        return {
            {"settings", "Test.dat",
             [] {
                 cOneValue values;
                 return WriteSettingsFile("Test.dat", 1.0f, cDelegate(&values, &cOneValue::Serialise));
             }},
            {"synthesizer bank", "Instruments/Kest/GlobalC.bnk",
             [] {
                 auto store = std::make_unique<cAnalogueSynthPresetStore>();
                 // The bank's name goes in without ".bnk", whereas the row's target carries it,
                 // since the test looks for the finished file.
                 return SaveBank(*store, 2, cGenString("Instruments/Kest/GlobalC"), nullptr);
             }},
            {"pad bank", "User/VRX Banks/Live.vrx",
             [] {
                 cTriggerPadInstrument pads(nullptr, false);
                 return pads.GetPads()->SaveBank(cGenString("User/VRX Banks/Live.vrx"));
             }},
            {"project", "User/Projects/Song.prj/Package.prj",
             [this] { return project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kLastSave); }},
            {"song", "User/Projects/Song.prj/Package.sng",
             [this] { return project->Save(cGenString("User/Projects/Song.prj"), eGeneration::kLastSave); }},
            {"effect chain", "User/FX Favourites/Mine.qfx",
             [] {
                 cEffectRack rack;
                 rack.BuildInsertChain();
                 return EffectChainFile::Save(&Doc(), "User/FX Favourites/Mine.qfx", rack);
             }},
            {"WAV file", "User/Samples/Take.wav",
             [] {
                 cWavFile wav;
                 if (!wav.OpenWrite(Native("User/Samples/Take.wav").c_str()))
                     return false;
                 wav.SetFormat(44100, 16, 2);
                 // Four bytes are exactly one frame: 2 channels of 16 bits take 2 x 2 bytes. Close
                 // counts towards success as well as the write.
                 return wav.WriteData("abcd", 4) && wav.Close();
             }},
            {"sample copy", "User/Samples/Copy.wav",
             [] { return Doc().Copy(cGenString("User/Samples/Take.wav"), cGenString("User/Samples/Copy.wav"), 1); }},
            {"archive", "User/Export.qpk",
             [] {
                 Zip::cZipCompressor compressor{};
                 return compressor.Compress("User/Samples", "User/Export.qpk") == Zip::kResultOk;
             }},
        };
    }
};

TEST_F(PlantedTemporaryTest, NoWriterFollowsOrDestroysAFileNamedLikeItsOldTemporary)
{
    NewProject("User/Projects/Song.prj");
    for (const char* folder : {"Instruments/Kest", "User/VRX Banks", "User/FX Favourites", "User/Samples"})
        fs::create_directories(Native(folder));
    // Gives the sample copy a source and the archive a folder with content, whatever becomes of
    // the WAV row before them.
    WriteWav(Native("User/Samples/Take.wav"));
    WriteText(Documents() + "/../Outside.txt", "outside");
    // The file has to exist already, as canonical throws otherwise. The absolute path matters
    // because a relative link target is resolved from the link's own folder, which differs from
    // writer to writer.
    const std::string outside = fs::canonical(Documents() + "/../Outside.txt").string();
    cCasesLeftOut leftOut;
    for (const bool link : {false, true})
        for (const cWriter& writer : Writers())
        {
            const std::string what = std::string(writer.name) + (link ? ", a link" : ", the user's file");
            SCOPED_TRACE(what);
            // Only the link cases depend on these two abilities; the regular-file cases run
            // everywhere.
            if (link && (leftOut.LeaveOut(eScratchNeed::kSymbolicLink, what) ||
                         leftOut.LeaveOut(eScratchNeed::kAbsoluteSymbolicLink, what)))
                continue;
            // For a package folder this is a name beside it, not in it: "User/VRX
            // Banks/Live.vrx.tmp".
            const std::string planted = Native(std::string(writer.target) + ".tmp");
            // The first pass leaves its regular file here, and symlink fails on a name already
            // taken. If a link lies here, remove_all takes the link and not the file it names.
            fs::remove_all(planted);
            if (link)
                ASSERT_EQ(symlink(outside.c_str(), planted.c_str()), 0);
            else
                WriteText(planted, "the user's");
            project->SetModified(true);
            // Twice: the first makes the target, the second replaces it.
            EXPECT_TRUE(writer.write());
            EXPECT_TRUE(writer.write());
            EXPECT_TRUE(fs::exists(Native(writer.target)));
            // exists follows links, so it would also pass if the planted link had been renamed
            // onto the target; this check rules that out.
            EXPECT_FALSE(fs::is_symlink(Native(writer.target)));
            EXPECT_EQ(fs::is_symlink(planted), link);
            // ReadText goes through the link, so the expected text is the outside file's in that
            // pass.
            EXPECT_EQ(ReadText(planted), link ? "outside" : "the user's");
            // Read by its own path too, which shows a write through the link even if the link was
            // replaced afterwards.
            EXPECT_EQ(ReadText(outside), "outside");
        }
    // Comes last so that a missing ability does not keep the remaining cases from running.
    SKIP_CASES_LEFT_OUT(leftOut);
}
} // namespace
} // namespace ProjectTest
