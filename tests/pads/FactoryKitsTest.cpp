/*
 * Unpacks the installer's archive into a sample folder and checks the drum kits in it from two
 * sides: the sound files as an outside tool reads them, and the kits as the pads load and play
 * them. Both tests extract first, since the banks they load are paths inside the unpacked folder.
 * Sets do the uniqueness checks: a duplicate collapses into one entry, so a size below the
 * expected count means two items were the same.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "PadTestSupport.h"
#include "base/Zip.h"

using namespace PadTest;

namespace
{
// Both tests loop over these names, and the expected totals follow from them: 3 kits of 16 sounds
// make 48, and 3 bus characters. A kit added here changes both.
const char* const kKits[] = {"Default", "Neon", "Timber"};

std::string InstallArchive() { return BuildFile("bin/Resource/Install.zip"); }

// Looks only at the folder's top level and matches the extension case-sensitively. The order is
// unspecified, and a missing folder throws, so the caller first asserts that the package is there.
std::vector<std::filesystem::path> Wavs(const std::string& folder)
{
    std::vector<std::filesystem::path> wavs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".wav")
            wavs.push_back(entry.path());
    return wavs;
}

// Lets a tool's printed line compare equal to a plain value: "44100\n" becomes "44100". The empty
// check comes first because back() on an empty string is undefined.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

// The installer's archive unpacks three kits of sixteen sounds into
// "User/VRX Banks"; another tool reads every sound as 44100 Hz 16-bit PCM,
// and every kit loads with sixteen pads that sound.
TEST(FactoryKits, EveryKitUnpacksReadsAndSoundsOnSixteenPads)
{
    cSampleFolder folder;
    ASSERT_EQ(Zip::cZipExtractor().ExtractArchive(InstallArchive().c_str(), folder.Documents().c_str(), false),
              Zip::kResultOk);
    // Holds whole file contents, not names, so the same sound under two names or in two kits
    // counts once.
    std::set<std::string> allSounds;
    for (const char* kit : kKits)
    {
        const std::string package = std::string("User/VRX Banks/") + kit + ".vrx";
        ASSERT_TRUE(folder.Exists(package + "/Package.vrx")) << kit;
        const std::vector<std::filesystem::path> wavs = Wavs(folder.Doc(package));
        EXPECT_EQ(wavs.size(), 16u) << kit;
        for (const std::filesystem::path& wav : wavs)
        {
            // Starts at a failing value, so the zero expected below has to come from the command.
            int status = -1;
            // The quotes keep the space in "VRX Banks" from splitting the path into two arguments.
            std::string quoted = "'";
            quoted.append(wav.string()).append("'");
            EXPECT_EQ(Trimmed(RunCommand("soxi -r " + quoted, &status)), "44100") << wav;
            EXPECT_EQ(status, 0) << wav;
            EXPECT_EQ(Trimmed(RunCommand("soxi -b " + quoted)), "16") << wav;
            EXPECT_EQ(Trimmed(RunCommand("soxi -e " + quoted)), "Signed Integer PCM") << wav;
            allSounds.insert(folder.Read(package + "/" + wav.filename().string()));
        }

        cMorePads pads;
        ASSERT_TRUE(pads.pads.LoadBank(cGenString(""), cGenString(package.c_str()), false)) << kit;
        std::set<std::string> names;
        for (int32_t pad = 0; pad < 16; ++pad)
        {
            const cTriggerPadData& record = pads.pads.GetActiveSet().pads[pad];
            names.insert(record.name.CStr());
            ASSERT_NE(pads.pads.GetSample(pad), nullptr) << kit << " pad " << pad;
            pads.pads.PostEvent(Note(kAudioEventNoteOn, kFirstNote + pad, 127, SongId(uint32_t(pad + 1))));
            cStereoBlock block;
            // Renders the bus this pad is routed to, as pads of one kit may play on different
            // buses.
            pads.pads.Process(MakeInfo(record.bus), block.buffer);
            EXPECT_GT(block.Peak(), 0.01f) << kit << " pad " << pad << " " << record.name.CStr();
        }
        EXPECT_EQ(names.size(), 16u) << kit;
    }
    EXPECT_EQ(allSounds.size(), 48u) << "every sound of every kit is its own";
}

// The default kit spreads its pads over all three buses and cuts an open
// hat with a closed one; the other kits shape their buses differently.
TEST(FactoryKits, TheDefaultKitUsesEveryBusAndAHatChokeGroup)
{
    cSampleFolder folder;
    ASSERT_EQ(Zip::cZipExtractor().ExtractArchive(InstallArchive().c_str(), folder.Documents().c_str(), false),
              Zip::kResultOk);
    cMorePads pads;
    ASSERT_TRUE(pads.pads.LoadBank(cGenString(""), cGenString("User/VRX Banks/Default.vrx"), false));
    std::set<int32_t> buses;
    std::set<std::string> hatsInGroup;
    for (const cTriggerPadData& pad : pads.pads.GetActiveSet().pads)
    {
        buses.insert(pad.bus);
        if (pad.chokeGroup != 0 && std::string(pad.name.CStr()).find("Hat") != std::string::npos)
            hatsInGroup.insert(pad.name.CStr());
    }
    // Comparing whole sets fails on an unused bus as well as on a number outside 0 to 2.
    EXPECT_EQ(buses, (std::set<int32_t>{0, 1, 2}));
    EXPECT_TRUE(hatsInGroup.count("Closed Hat") && hatsInGroup.count("Open Hat"));

    std::set<std::string> characters;
    for (const char* kit : kKits)
    {
        cMorePads other;
        ASSERT_TRUE(other.pads.LoadBank(cGenString(""),
                                        cGenString((std::string("User/VRX Banks/") + kit + ".vrx").c_str()), false));
        // Joins four settings of each output into one text; the separators keep 1 and 12 ("1/12")
        // apart from 11 and 2 ("11/2").
        std::string character;
        for (const cTriggerPadOutput& output : other.pads.GetActiveSet().outputs)
            character += std::to_string(output.filter.enable) + "/" + std::to_string(output.filter.type) + "/" +
                         std::to_string(output.rev) + "/" + std::to_string(output.del) + " ";
        characters.insert(character);
    }
    EXPECT_EQ(characters.size(), 3u);
}
