// The stored forms of the sound settings, byte for byte as an earlier build
// wrote them: the factory banks and the demo project as the generator makes
// them, the same files read and written again, and a table of records at the
// edges of their ranges in every form they have. The kept bytes live in
// tests/data/stored; with QUIL_WRITE_STORED_BYTES set to a folder the checks
// write what this build makes there instead of comparing (a build known to be
// right makes them).
#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <cfloat>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "PresetFixtures.h"
#include "audio/BitCrusher.h"
#include "audio/ChorusDelay.h"
#include "audio/LFO.h"
#include "audio/RecordForms.h"
#include "audio/WaveShaper.h"
#include "base/FileSystemDisk.h"
#include "base/FileSystemRegistry.h"
#include "instruments/pads/TriggerPadSet.h"
#include "instruments/synth/AnalogueSynthBank.h"
#include "instruments/synth/AnalogueSynthPresetStore.h"
#include "instruments/synth/Envelope.h"
#include "instruments/synth/FilterSection.h"

namespace
{
using tStore = cAnalogueSynthPresetStore;

// These names serve both as files in the resource folder and as names of the kept copies, and two
// tests walk the list.
const char* const kFactoryBanks[] = {"GlobalA.bnk", "GlobalB.bnk", "GlobalC.bnk", "GlobalD.bnk",
                                     "GlobalE.bnk", "GlobalF.bnk", "GlobalG.bnk"};
constexpr const char* kDemoFolder = "User/Projects/Demos/Rock On.prj/";
const char* const kPadKits[] = {"Default", "Neon", "Timber"};

std::string WriteFolder()
{
    const char* folder = std::getenv("QUIL_WRITE_STORED_BYTES");
    // An unset variable and an empty one both give an empty string, which the callers take as the
    // mode that compares.
    return folder && *folder ? std::string(folder) : std::string();
}

std::string KeptPath(const std::string& name) { return std::string(QUIL_BENCH_DATA_DIR) + "/stored/" + name; }

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file, so callers
    // treat empty as missing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One entry of the generator's installer archive.
std::string ReadArchiveEntry(const std::string& archive, const std::string& entry)
{
    std::string bytes;
    unzFile zip = unzOpen(archive.c_str());
    if (!zip)
        return bytes;
    // The 1 asks for a case-sensitive match of the entry name. An archive or entry that cannot be
    // opened leaves the result empty, which MatchesKept reports as a failure.
    if (unzLocateFile(zip, entry.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK)
    {
        char buffer[16384];
        // The read returns the number of bytes, 0 at the end of the entry and a negative number on
        // an error, and the loop stops on both of the latter.
        for (int read; (read = unzReadCurrentFile(zip, buffer, sizeof(buffer))) > 0;)
            bytes.append(buffer, size_t(read));
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

// Where the bytes first differ from the kept file's, or success.
testing::AssertionResult MatchesKept(const std::string& name, const std::string& bytes)
{
    // Checked before the write mode, so output that came out empty fails there too and never
    // becomes a kept file.
    if (bytes.empty())
        return testing::AssertionFailure() << name << ": nothing was written";
    if (const std::string folder = WriteFolder(); !folder.empty())
    {
        std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
        return testing::AssertionSuccess();
    }
    const std::string kept = ReadFile(KeptPath(name));
    if (kept.empty())
        return testing::AssertionFailure() << KeptPath(name) << " is missing";
    if (kept == bytes)
        return testing::AssertionSuccess();
    // Stops at the first unequal byte or at the end of the shorter string: "abcd" against "abXd"
    // gives 2, and "ab" against "abcd" also gives 2, where the two sizes in the message tell the
    // cases apart.
    size_t at = 0;
    while (at < kept.size() && at < bytes.size() && kept[at] == bytes[at])
        ++at;
    return testing::AssertionFailure() << name << " differs from its kept bytes at offset " << at << " (kept "
                                       << kept.size() << " bytes, written " << bytes.size() << ")";
}

// The kept files mounted as "Doc", in the folders the readers look in.
class StoredBytesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture don't share a folder.
        // Whatever an earlier run left there is deleted first, so a stale file cannot pass for one
        // just saved.
        const std::string scratch = TestScratchFolder() + "/stored-bytes-" +
                                    testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(scratch);
        folder = scratch;
        std::filesystem::create_directories(folder / "Instruments/Kest");
        registry.Mount(new File::cFileSystemDisk("Doc", folder.c_str()));
    }

    void Put(const std::string& pathInDoc, const std::string& bytes)
    {
        // The parent folders are made on demand: "Kit.vrx/Package.vrx" first needs a folder called
        // Kit.vrx.
        std::filesystem::create_directories((folder / pathInDoc).parent_path());
        std::ofstream(folder / pathInDoc, std::ios::binary | std::ios::trunc) << bytes;
    }

    // A kept Kest bank loaded into a store and saved again.
    std::string BankSavedAgain(const std::string& keptName)
    {
        // Loaded as Kept and saved as Again, so the file read at the end can only be the one just
        // saved and not the input. LoadBank and SaveBank take the names without the .bnk ending
        // that the files on disk carry.
        Put("Instruments/Kest/Kept.bnk", ReadFile(KeptPath(keptName)));
        auto store = std::make_unique<tStore>();
        cGenStringFixed<128> error;
        if (!LoadBank(*store, 2, cGenStringFixed<64>("Instruments/Kest/Kept"), nullptr, eGeneration::kLastSave, error))
        {
            // A fatal assertion needs a function that returns void, so the failure is recorded
            // here and an empty string returned. The caller's loop then goes on to the next bank.
            ADD_FAILURE() << keptName << " did not load: " << error.CStr();
            return std::string();
        }
        if (!SaveBank(*store, 2, cGenStringFixed<64>("Instruments/Kest/Again"), nullptr))
        {
            ADD_FAILURE() << keptName << " could not be saved";
            return std::string();
        }
        return ReadFile((folder / "Instruments/Kest/Again.bnk").string());
    }

    // A kept pad kit loaded and written again.
    std::string KitWrittenAgain(const std::string& keptName)
    {
        Put("Kit.vrx/Package.vrx", ReadFile(KeptPath(keptName)));
        auto set = std::make_unique<cTriggerPadSet>();
        if (!set->Load(cGenStringFixed<64>("Kit.vrx"), nullptr))
        {
            ADD_FAILURE() << keptName << " did not load";
            return std::string();
        }
        File::cFileMemoryWrite stream;
        set->Write(stream, nullptr);
        // Copied into a string because the stream and its buffer end with this function.
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    }

    std::filesystem::path folder;
    cFileSystemRegistry registry;
};

// Two lowercase digits per byte, with a space before every fourth byte but the first, so the bytes
// 01 ab 00 ff 10 become "01ab00ff 10".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i && i % 4 == 0)
            text += ' ';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A document on one line: its line breaks as "|".
std::string OneLine(std::string text)
{
    // The edge table is compared line by line, so a document that kept its own line breaks would
    // spread one record over several entries.
    for (char& c : text)
        if (c == '\n')
            c = '|';
    return text;
}

// Lines "<case> <form>: <bytes>" of every record of the table, each written,
// and written again after it was read back from what was written.
class cEdgeTable
{
public:
    template <class T>
    void Record(const std::string& name, T record)
    {
        // A fatal failure inside Binary returns from Binary alone, so the XML form is still
        // checked after it.
        Binary(name, record);
        const std::string xml = SaveRecordXml(record);
        T read = record;
        ASSERT_TRUE(LoadRecordXml(xml, read)) << name;
        EXPECT_EQ(SaveRecordXml(read), xml) << name << " did not write back what it read";
        Line(name + " xml", OneLine(xml));
    }

    // A record whose fields lie outside their ranges reads back checked:
    // only its writing is kept.
    template <class T>
    void Written(const std::string& name, T record)
    {
        Line(name + " binary", Hex(SaveRecordBinary(record)));
        Line(name + " xml", OneLine(SaveRecordXml(record)));
    }

    template <class T>
    void Binary(const std::string& name, T record)
    {
        const std::vector<uint8_t> bytes = SaveRecordBinary(record);
        // Read into a fresh record and written again. The two byte strings are compared rather
        // than the fields, so one check serves record types that have no comparison of their own.
        T read;
        ASSERT_TRUE(LoadRecordBinary(bytes, read)) << name;
        EXPECT_EQ(SaveRecordBinary(read), bytes) << name << " did not write back what it read";
        // Reached only if the record could be loaded. A failed load leaves its line out, which
        // also shows up later when the table is held against the kept lines.
        Line(name + " binary", Hex(bytes));
    }

    // Lines are added in the order of the calls, and that order is part of the kept file: moving
    // or inserting a record shifts every line after it.
    void Line(const std::string& name, const std::string& content) { text << name << ": " << content << "\n"; }

    std::ostringstream text;
};

// Below, above and between the ends of every field's range.
template <class T>
T With(T record, void (*edit)(T&))
{
    // Works on a copy and returns it, so an edited record can be made inside a call, as in
    // With(cAnalogueSynthSingle(), HighSingle).
    edit(record);
    return record;
}

void LFOs(cEdgeTable& table)
{
    table.Record("LFO init", cLFOParams());
    table.Record("LFO low", cLFOParams{0, 0.0f, 0, 0.0f, 0.0f, 0});
    table.Record("LFO high", cLFOParams{6, 20.0f, 8, 1.0f, 25.0f, 2});
    // Seven-digit fractions and a value as small as 1.0e-7 show whether the text form keeps enough
    // digits: Record fails if the value read back is written differently.
    table.Record("LFO between", cLFOParams{4, 0.1234567f, 3, 0.7654321f, 1.0e-7f, 1});
}

void Envelopes(cEdgeTable& table)
{
    table.Record("Envelope init", cEnvelopeParams());
    table.Record("Envelope low", cEnvelopeParams{0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0});
    table.Record("Envelope high", cEnvelopeParams{3, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1});
    table.Record("Envelope between", cEnvelopeParams{2, 1.0e-6f, 0.3333333f, 0.9999999f, 0.5f, 0.0123f, 0});
}

void Filters(cEdgeTable& table)
{
    table.Record("Filter init", cFilterParams());
    table.Record("Filter low", cFilterParams{0, 0, 0.0f, 0.0f, 0.0f, 0});
    table.Record("Filter high", cFilterParams{3, 1, 1.0f, 1.0f, 1.0f, 1});
    // Negative zero compares equal to zero but differs in its sign bit, so the kept lines pin down
    // how each form writes it.
    table.Record("Filter between", cFilterParams{2, 0, -0.0f, 0.2718282f, 0.5f, 0});
}

void ChorusDelays(cEdgeTable& table)
{
    table.Record("ChorusDelay init", cChorusDelayParams());
    table.Record("ChorusDelay low", cChorusDelayParams{0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f});
    table.Record("ChorusDelay high", cChorusDelayParams{3, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 5, 0.9f, 1.0f});
    table.Record("ChorusDelay between",
                 cChorusDelayParams{1, 1, 0, 3.2e-5f, 0.0039f, 0.5f, 0.25f, 0.0625f, 2, 0.45f, 0.0883883f});
}

void WaveShapes(cEdgeTable& table)
{
    table.Record("WaveShape init", cWaveShapeParams());
    // The second field starts at 1 here, not 0, and ends at 7 in the high record.
    table.Record("WaveShape low", cWaveShapeParams{0, 1, 0.0f, 0.0f, 0.0f});
    table.Record("WaveShape high", cWaveShapeParams{1, 7, 1.0f, 1.0f, 1.0f});
    table.Record("WaveShape between", cWaveShapeParams{1, 4, 0.6180340f, 0.4999999f, 0.0001f});
}

void BitCrushers(cEdgeTable& table)
{
    // Bits defaults to 8, beyond its 0..1 knob.
    table.Written("BitCrusher init", cBitCrusherParams());
    table.Record("BitCrusher low", cBitCrusherParams{0, 0.0f, 0.0f});
    table.Record("BitCrusher high", cBitCrusherParams{1, 1.0f, 1.0f});
}

void HighSingle(cAnalogueSynthSingle& s)
{
    s.SetName("High edges of every field");
    s.Filter = {3, 1, 1.0f, 1.0f, 1.0f, 1};
    s.FilterEnv = s.AmpEnv = s.AuxEnv = {3, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1};
    for (int32_t i = 0; i < 4; ++i)
        s.GetLFO(i) = {6, 20.0f, 8, 1.0f, 25.0f, 2};
    s.WS = {1, 7, 1.0f, 1.0f, 1.0f};
    s.CD = {3, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 5, 0.9f, 1.0f};
    // The fifth field runs against the others: 0 here and 1 in LowSingle, so the pair still covers
    // both values.
    s.Sample = {48, 100, 1.0f, 3, 0, 16};
    s.Polyphony = 16;
    s.Octave = 4;
    s.GlideTime = 5.0f;
    s.BendRange = 24;
    s.Send1 = s.Send2 = 1.0f;
    s.Accel = 2;
}

void LowSingle(cAnalogueSynthSingle& s)
{
    s.SetName("Low");
    s.Filter = {0, 0, 0.0f, 0.0f, 0.0f, 0};
    s.FilterEnv = s.AmpEnv = s.AuxEnv = {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0};
    for (int32_t i = 0; i < 4; ++i)
        s.GetLFO(i) = {0, 0.0f, 0, 0.0f, 0.0f, 0};
    s.WS = {0, 1, 0.0f, 0.0f, 0.0f};
    s.CD = {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f};
    s.Sample = {-48, -100, 0.0f, 0, 1, 0};
    s.Polyphony = 0;
    s.Octave = 0;
    s.GlideTime = 0.0f;
    s.BendRange = 0;
    s.Send1 = s.Send2 = 0.0f;
    s.Accel = 0;
}

void HighMulti(cAnalogueSynthMulti& m)
{
    m.SetName("High multi");
    for (auto& layer : m.layers)
        layer = {tStore::MakeId(7, 63), 1.0f, 0, 24, 127, 127};
    m.WS = {1, 7, 1.0f, 1.0f, 1.0f};
    m.CD = {3, 1, 1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 5, 0.9f, 1.0f};
    m.Send1 = m.Send2 = 1.0f;
    m.Octave = 4;
    m.Accel = 2;
}

// A record as an older writer stored it, read from a bank file of that
// writer's version and written by this one.
std::string LegacySingleRewritten(const cAnalogueSynthSingle& single, int bankVersion)
{
    cNamedMemoryRead stream(EncodeSingle(single, true), "Instruments/Kest/Old.bnk", bankVersion);
    cAnalogueSynthSingle read;
    // A record that cannot be read gives an empty string, which Patches turns into a failure that
    // names the bank version.
    if (!read.SerialiseBinary(stream))
        return std::string();
    return WriteRecord(read);
}

void Patches(cEdgeTable& table)
{
    // Singles and multis go through Binary alone, so the table holds no XML lines for them.
    table.Binary("Single init", cAnalogueSynthSingle());
    table.Binary("Single high", With(cAnalogueSynthSingle(), HighSingle));
    table.Binary("Single low", With(cAnalogueSynthSingle(), LowSingle));
    table.Binary("Multi init", cAnalogueSynthMulti());
    table.Binary("Multi high", With(cAnalogueSynthMulti(), HighMulti));
    // Version 1 banks halve the delay amount and lengthen the chorus delay;
    // their LFO beat rates come from the six-entry list.
    for (int bankVersion : {1, 2})
    {
        // Both rounds start from the same values and the version goes only to the stream that
        // reads them, so a difference between the two lines comes from how the reader treats that
        // version.
        cAnalogueSynthSingle old = With(cAnalogueSynthSingle(), HighSingle);
        // Each LFO gets its own rate, 1 to 4, all within a six-entry list, so the conversion is
        // seen for four rates rather than one.
        for (int32_t i = 0; i < 4; ++i)
            old.GetLFO(i).BeatRate = i + 1;
        old.CD.CDelay = 0.9f;
        const std::string bytes = LegacySingleRewritten(old, bankVersion);
        ASSERT_FALSE(bytes.empty()) << "a legacy single of bank version " << bankVersion << " did not read";
        table.Line("Single legacy bank " + std::to_string(bankVersion) + " binary", Hex(AsBytes(bytes)));
    }
}
} // namespace

TEST_F(StoredBytesTest, FactoryBanksAndDemoAreWrittenAsKept)
{
    const std::string resources = BuildFile("bin/Resource");
    // Expectations rather than assertions, so one run lists every bank that differs.
    for (const char* bank : kFactoryBanks)
        EXPECT_TRUE(MatchesKept(bank, ReadFile(resources + "/Instruments/Kest/" + bank)));
    const std::string archive = resources + "/Install.zip";
    // The kept files lie in one flat folder, so the demo's bank and package get a "Demo " prefix
    // in place of their path in the archive.
    EXPECT_TRUE(MatchesKept("Demo Kest.bnk", ReadArchiveEntry(archive, std::string(kDemoFolder) + "Kest.bnk")));
    EXPECT_TRUE(MatchesKept("Demo Package.prj", ReadArchiveEntry(archive, std::string(kDemoFolder) + "Package.prj")));
    for (const char* kit : kPadKits)
        EXPECT_TRUE(MatchesKept(std::string(kit) + ".vrx",
                                ReadArchiveEntry(archive, "User/VRX Banks/" + std::string(kit) + ".vrx/Package.vrx")));
}

TEST_F(StoredBytesTest, KeptBanksReadAndWriteBackTheSameBytes)
{
    // While kept bytes are being made anew, comparing against the present set would say nothing
    // about the new one.
    if (!WriteFolder().empty())
        GTEST_SKIP() << "writing kept bytes";
    std::vector<std::string> banks(std::begin(kFactoryBanks), std::end(kFactoryBanks));
    banks.push_back("Demo Kest.bnk");
    // The kept file is both the input and the expected result: loading and saving it must change
    // no byte.
    for (const std::string& bank : banks)
        EXPECT_EQ(BankSavedAgain(bank), ReadFile(KeptPath(bank))) << bank;
    for (const char* kit : kPadKits)
        EXPECT_EQ(KitWrittenAgain(std::string(kit) + ".vrx"), ReadFile(KeptPath(std::string(kit) + ".vrx"))) << kit;
}

TEST_F(StoredBytesTest, EdgeValuesOfEveryRecordAreWrittenAsKept)
{
    cEdgeTable table;
    LFOs(table);
    Envelopes(table);
    Filters(table);
    ChorusDelays(table);
    WaveShapes(table);
    BitCrushers(table);
    Patches(table);
    const std::string written = table.text.str();
    if (!WriteFolder().empty())
    {
        // Writing goes through MatchesKept, but comparing is done line by line below, so a failure
        // names the record and form instead of an offset into the whole text.
        EXPECT_TRUE(MatchesKept("edge-records.txt", written));
        return;
    }
    std::istringstream kept(ReadFile(KeptPath("edge-records.txt"))), now(written);
    std::string keptLine, line;
    int32_t lines = 0;
    while (std::getline(now, line))
    {
        ++lines;
        // Stops once the kept lines run out, which is also how a missing kept file shows up, at
        // the first line. Lines that merely differ don't stop the loop, so each changed record is
        // listed.
        ASSERT_TRUE(std::getline(kept, keptLine)) << "no kept line for " << line;
        EXPECT_EQ(line, keptLine);
    }
    // A line left over in the kept file means that a record it holds is no longer written.
    EXPECT_FALSE(std::getline(kept, keptLine)) << "kept line " << keptLine << " was not written";
    EXPECT_GT(lines, 0);
}
