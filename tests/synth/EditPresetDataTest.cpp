/*
 * Checks that a synth module's unsaved edits survive a project save and load, and that damaged,
 * missing or older edit data is handled. Project text is made in memory, either by the module's
 * own Serialise or by writing its keys by hand, and is then read into a second module that shares
 * the first one's preset store. The checks compare preset ids, flags, names, sample paths and
 * whole record bytes. The export test prepares the store's id map before it saves. The last test
 * leaves files aside and checks that writes from another thread wait for the audio lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "PresetFixtures.h"
#include "SynthModuleFixture.h"
#include "base/Base64.h"
#include "base/CriticalSection.h"
#include "base/SerialiseXML.h"
#include "instruments/synth/EditPresetData.h"
#include "mixer/MixerTestUtil.h"
#include "project/SampleRelocator.h"

namespace
{
using tBody = std::function<void(Base::cSerialise&)>;

// A project file of the given version holding the module's element "AM".
std::string SaveProject(float version, const tBody& body)
{
    File::cFileMemoryWrite stream;
    Base::cSerialiseXML serialiser(version, &stream, 0);
    serialiser.Begin();
    serialiser.BeginNode("AM", true);
    body(serialiser);
    serialiser.EndNode("AM");
    serialiser.End();
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
}

// The 6.0f given to the reader is not the version the project is treated as: texts saved as 2.0f,
// 3.0f and 5.0f go through here too and are expected to load differently, so the version that
// counts comes from the text.
void LoadProject(const std::string& text, const tBody& body)
{
    File::cFileMemoryRead stream(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()));
    Base::cSerialiseXML serialiser(6.0f, &stream, 0);
    // A failed ASSERT returns from this function alone. The body is then not run, and the calling
    // test carries on with a module that has loaded nothing.
    ASSERT_TRUE(serialiser.Begin());
    ASSERT_TRUE(serialiser.BeginNode("AM", true));
    body(serialiser);
    serialiser.EndNode("AM");
    serialiser.End();
}

// The module's keys written directly, as an older or a damaged file has them.
std::string ProjectWith(float version, int32_t singleId, int32_t multiId, bool modified, const std::string* edits)
{
    // Capturing by reference, and handing out the addresses of the parameters, is fine here
    // because SaveProject runs the body before it returns.
    return SaveProject(version, [&](Base::cSerialise& s) {
        // The mode is fixed at "Multi", which lets the single mode test load a file that the
        // module would not write itself.
        cGenStringFixed<16> mode("Multi");
        s.SerialiseGenString("Mode", &mode);
        s.SerialiseInt32("SingleI", &singleId, INT32_MIN, INT32_MAX);
        s.SerialiseInt32("MultiI", &multiId, INT32_MIN, INT32_MAX);
        // Both flags get the same value, so a test that passes true can check that the loader
        // clears each of them.
        bool compare = modified;
        s.SerialiseBool("Modified", &modified);
        s.SerialiseBool("Compare", &compare);
        // A null pointer leaves the key out of the file, which is a separate case from a key with
        // unreadable text.
        if (edits)
        {
            cGenString text = cGenString::ConstructGrowableCopy(edits->c_str());
            s.SerialiseGenString("EditPresetData", &text);
        }
    });
}

std::string Base64(const std::string& bytes)
{
    std::vector<uint8_t> text;
    Base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), text);
    // The last element of the encoder's output is not part of the text and is left off. The output
    // must not be empty here, as end() - 1 would then be invalid.
    return std::string(text.begin(), text.end() - 1);
}

class EditPresetDataTest : public testing::Test, public cSynthModuleFixture
{
protected:
    // Saving is not read-only for the module, which is why it is taken by non-const reference: it
    // puts the module in single mode and can rewrite the edit sample path through the relocator.
    std::string Save(cAnalogueSynth& module, cSampleRelocator* relocator = nullptr)
    {
        return SaveProject(6.0f, [&](Base::cSerialise& s) { EXPECT_TRUE(module.Serialise(s, nullptr, relocator)); });
    }
    void Load(cAnalogueSynth& module, const std::string& text, cSampleRelocator* relocator = nullptr)
    {
        LoadProject(text, [&](Base::cSerialise& s) { EXPECT_TRUE(module.Serialise(s, nullptr, relocator)); });
    }
    // Destroys the module made by the call before, so a reference from an earlier call must not be
    // used afterwards. The new module shares the fixture's store, so ids in a loaded project find
    // the same stored presets.
    cAnalogueSynth& Fresh()
    {
        other = std::make_unique<cAnalogueSynth>(nullptr);
        other->SetStore(store.get());
        return *other;
    }
    // Turns a record into its written form, so one comparison covers each field that is written
    // and not just those a test names.
    std::string Bytes(const cAnalogueSynthSingle& single)
    {
        cAnalogueSynthSingle copy = single;
        return WriteRecord(copy);
    }

    // Refers to the store by raw pointer. As a member of the derived class it is destroyed before
    // the base fixture's members, so the store outlives it.
    std::unique_ptr<cAnalogueSynth> other;
};
} // namespace

TEST_F(EditPresetDataTest, EditsTravelWithTheProject)
{
    SetInt(MakeSynthParamId(kSynthParamSinglePreset), Id(3, 12));
    SetFloat(MakeSynthParamId(kSynthParamSingle, kSingleGroupFilter, cFilterParams::kFieldCutoff), 0.45f);
    synth->SetPresetName("Edited");
    synth->SetSamplePath("User/Samples/Edit.wav");
    SetInt(MakeSynthParamId(kSynthParamMulti, kMultiGroupTrans, 2), 5);
    SetInt(MakeSynthParamId(kSynthParamCompare), 0);
    const std::string saved = Save(*synth);
    EXPECT_NE(saved.find("EditPresetData=\""), std::string::npos);
    EXPECT_NE(saved.find("Mode=\"Single\""), std::string::npos);

    cAnalogueSynth& loaded = Fresh();
    Load(loaded, saved);
    EXPECT_EQ(loaded.GetSingleId(), Id(3, 12));
    EXPECT_TRUE(loaded.IsModified());
    EXPECT_TRUE(loaded.IsComparing());
    EXPECT_EQ(Bytes(loaded.GetEditSingle()), Bytes(synth->GetEditSingle()));
    EXPECT_STREQ(loaded.GetEditSingle().Name, "Edited");
    EXPECT_STREQ(loaded.GetEditSamplePath().CStr(), "User/Samples/Edit.wav");
    EXPECT_EQ(loaded.GetEditMulti().layers[2].Trans, 5);
    // Stored names spell bank and slot in hexadecimal, so bank 3, slot 12 is "S30C". Finding that
    // name here shows that the edited name went into the edit copy and left the stored preset
    // alone.
    EXPECT_STREQ(loaded.GetStoredSingle().Name, "S30C");
    // Saved again, the module's element is the same text.
    EXPECT_EQ(Save(loaded), saved);
}

TEST_F(EditPresetDataTest, AnUneditedModuleSavesNoEdits)
{
    SetInt(MakeSynthParamId(kSynthParamSinglePreset), Id(5, 1));
    const std::string saved = Save(*synth);
    EXPECT_EQ(saved.find("EditPresetData"), std::string::npos);
    cAnalogueSynth& loaded = Fresh();
    Load(loaded, saved);
    EXPECT_EQ(loaded.GetSingleId(), Id(5, 1));
    EXPECT_FALSE(loaded.IsModified());
    // With no edit data in the file, the edit copy has to be filled from the stored preset, here
    // bank 5, slot 1.
    EXPECT_STREQ(loaded.GetEditSingle().Name, "S501");
}

// Whatever mode was saved, the module comes back in single mode; "MultiI"
// still names the multi.
TEST_F(EditPresetDataTest, AMultiModeProjectComesBackInSingleMode)
{
    SetInt(MakeSynthParamId(kSynthParamMultiPreset), Id(4, 4));
    SetInt(MakeSynthParamId(kSynthParamMode), cAnalogueSynth::kModeMulti);
    const std::string saved = Save(*synth);
    EXPECT_NE(saved.find("Mode=\"Single\""), std::string::npos);
    // The save changes the running module as well as the text: it was put in multi mode just
    // above.
    EXPECT_EQ(synth->GetMode(), cAnalogueSynth::kModeSingle);
    cAnalogueSynth& loaded = Fresh();
    // The module's own save says "Single", so a file that says "Multi" has to be written by hand.
    Load(loaded, ProjectWith(6.0f, Id(0, 2), Id(4, 4), false, nullptr));
    EXPECT_EQ(loaded.GetMode(), cAnalogueSynth::kModeSingle);
    EXPECT_EQ(loaded.GetMultiId(), Id(4, 4));
    EXPECT_STREQ(loaded.GetStoredMulti().Name, "M404");
}

// Before version 6.0 projects kept their own presets in bank 3.
TEST_F(EditPresetDataTest, OlderProjectsFindTheirPresetsInTheProjectBank)
{
    struct cCase
    {
        float version;
        int32_t single;
        int32_t expectedSingle;
        int32_t expectedMulti;
    };
    // At 5.0 a single in bank 3 moves to bank 7 and keeps its slot, so (3, 9) becomes (7, 9),
    // while bank 2 stays where it is. The multi (1, 1) saved in each case comes back as 0 at 5.0
    // and unchanged at 6.0.
    const cCase cases[] = {
        {5.0f, Id(3, 9), Id(7, 9), 0}, {5.0f, Id(2, 9), Id(2, 9), 0}, {6.0f, Id(3, 9), Id(3, 9), Id(1, 1)}};
    for (const cCase& c : cases)
    {
        cAnalogueSynth& loaded = Fresh();
        Load(loaded, ProjectWith(c.version, c.single, Id(1, 1), false, nullptr));
        EXPECT_EQ(loaded.GetSingleId(), c.expectedSingle) << c.version;
        EXPECT_EQ(loaded.GetMultiId(), c.expectedMulti) << c.version;
    }
}

// Edit data that cannot be read whole leaves the stored preset playing, with
// the edit flags cleared, instead of a half-read edit copy.
TEST_F(EditPresetDataTest, UnreadableEditsFallBackToTheStoredPreset)
{
    cEditPresetData edits;
    edits.single.SetName("Half");
    const std::vector<uint8_t> block = edits.Write(6);
    const std::string whole(block.begin(), block.end());
    std::string badMarker = whole;
    // The byte is counted from the end of the block, so changing how much is written after it
    // would make this case damage a different byte.
    badMarker[badMarker.size() - 236] = 0;
    // In order: a block cut at 300 bytes, one that lacks just its last byte, one of full length
    // with a single byte cleared, no text, and characters outside the Base64 alphabet.
    const std::string cases[] = {Base64(whole.substr(0, 300)), Base64(whole.substr(0, whole.size() - 1)),
                                 Base64(badMarker), "", "!!!!"};
    for (const std::string& text : cases)
    {
        cAnalogueSynth& loaded = Fresh();
        // The file claims modified and comparing, so the two false results below come from the
        // loader clearing the flags.
        Load(loaded, ProjectWith(6.0f, Id(1, 3), 0, true, &text));
        EXPECT_FALSE(loaded.IsModified());
        EXPECT_FALSE(loaded.IsComparing());
        EXPECT_STREQ(loaded.GetEditSingle().Name, "S103");
        // The name alone could match while other fields kept values from the broken block, so the
        // whole record is compared.
        EXPECT_EQ(Bytes(loaded.GetEditSingle()), Bytes(loaded.GetStoredSingle()));
    }
    // Missing altogether.
    cAnalogueSynth& loaded = Fresh();
    Load(loaded, ProjectWith(6.0f, Id(1, 3), 0, true, nullptr));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_STREQ(loaded.GetEditSingle().Name, "S103");

    // The whole block reads.
    const std::string good = Base64(whole);
    // The counterpart to the cases above: the same block, undamaged, is accepted, so they fail
    // because of their damage and not because of how the text is built. It also loads over a
    // module that has just fallen back.
    Load(loaded, ProjectWith(6.0f, Id(1, 3), 0, true, &good));
    EXPECT_TRUE(loaded.IsModified());
    EXPECT_STREQ(loaded.GetEditSingle().Name, "Half");
}

// Edit data of projects older than version 3 holds legacy records of patch
// version 1, of later ones patch version 2.
TEST_F(EditPresetDataTest, LegacyEditDataReadsByTheProjectsVersion)
{
    cAnalogueSynthSingle single;
    single.SetName("Old Edit");
    single.CD.DAmount = 0.5f;
    cAnalogueSynthMulti multi;
    multi.Octave = 2;
    // The legacy layout is the single, then the sample path, then the multi, with nothing between
    // them. A part read at the wrong length would shift those after it, which is why the path and
    // the multi are checked too.
    const std::string block = EncodeSingle(single, true) + cBytes().String("User/Samples/Old.wav").bytes +
                              EncodeMulti(multi, true);
    const std::string text = Base64(block);
    for (float version : {2.0f, 3.0f})
    {
        cAnalogueSynth& loaded = Fresh();
        Load(loaded, ProjectWith(version, Id(2, 2), 0, true, &text));
        ASSERT_TRUE(loaded.IsModified()) << version;
        EXPECT_STREQ(loaded.GetEditSingle().Name, "Old Edit");
        // The versions lie on either side of the limit: the stored 0.5 reads as 0.25 from the 2.0
        // project and stays 0.5 from the 3.0 one.
        EXPECT_FLOAT_EQ(loaded.GetEditSingle().CD.DAmount, version < 3.0f ? 0.25f : 0.5f);
        EXPECT_STREQ(loaded.GetEditSamplePath().CStr(), "User/Samples/Old.wav");
        EXPECT_EQ(loaded.GetEditMulti().Octave, 2);
    }
}

// "SingleI" and the edit multi's layers are saved under their exported ids;
// the edit sample path is relocated and stored relative to the project.
TEST_F(EditPresetDataTest, SavedIdsAndPathsFollowTheExport)
{
    SetInt(MakeSynthParamId(kSynthParamSinglePreset), Id(2, 8));
    // Layer 1 names the same preset as the module. This id is inside the encoded edit data and
    // can't be searched for in the text, so it is checked after loading.
    SetInt(MakeSynthParamId(kSynthParamMulti, kMultiGroupIndex, 1), Id(2, 8));
    synth->SetSamplePath("User/Samples/Loop.wav");
    // The map has to be complete before the save, which looks ids up in it: collecting starts, the
    // used preset is added, and finalizing comes last. Here (2, 8) becomes (7, 0), which is 7 *
    // 256 = 1792.
    store->ExportMapCollect();
    store->AddUsedPreset(Id(2, 8), 0);
    store->ExportMapFinalize();

    class cMoveInto : public cSampleRelocator
    {
    public:
        cMoveInto() : cSampleRelocator("User/Projects/Out.prj", false) {}
        void Relocate(cGenString& path) override { path.AssignCStr("User/Projects/Out.prj/Loop.wav"); }
    } relocator;
    const std::string saved = Save(*synth, &relocator);
    EXPECT_NE(saved.find("SingleI=\"1792\""), std::string::npos) << saved; // 0x700
    // Relocation is applied to the module's own edit path, not just to the saved copy.
    EXPECT_STREQ(synth->GetEditSamplePath().CStr(), "User/Projects/Out.prj/Loop.wav");

    store->ExportMapBegin();
    cAnalogueSynth& loaded = Fresh();
    cSampleRelocator reader("User/Projects/Out.prj", false);
    Load(loaded, saved, &reader);
    EXPECT_EQ(loaded.GetSingleId(), Id(7, 0));
    EXPECT_EQ(loaded.GetEditMulti().layers[1].Index, Id(7, 0));
    EXPECT_STREQ(loaded.GetEditSamplePath().CStr(), "User/Projects/Out.prj/Loop.wav");
    // The same text read for another project gives a path inside that project. An absolute path in
    // the file would still point to Out.prj.
    cSampleRelocator elsewhere("User/Projects/Copy.prj", false);
    Load(loaded, saved, &elsewhere);
    EXPECT_STREQ(loaded.GetEditSamplePath().CStr(), "User/Projects/Copy.prj/Loop.wav");
}

// The editor's direct writes wait for the audio manager's lock, which the
// audio thread holds while it renders from the records.
TEST_F(EditPresetDataTest, DirectWritesWaitForTheAudioLock)
{
    auto manager = MixerTest::MakePausedAudioManager();
    ASSERT_NE(manager, nullptr);
    struct cCase
    {
        const char* what;
        std::function<void()> write;
        std::function<bool()> written;
    };
    // The cases run in order on one module, so each writes a value that the ones before did not
    // leave behind: (6, 6), then (6, 7). Otherwise the check made under the lock would find the
    // value already there.
    const cCase cases[] = {
        {"name", [&] { synth->SetPresetName("Renamed"); },
         [&] { return std::string(synth->GetEditSingle().Name) == "Renamed"; }},
        {"sample path", [&] { synth->SetSamplePath("User/Samples/New.wav"); },
         [&] { return std::string(synth->GetEditSamplePath().CStr()) == "User/Samples/New.wav"; }},
        {"write preset", [&] { synth->WritePreset(Id(6, 6)); }, [&] { return synth->GetSingleId() == Id(6, 6); }},
        {"load", [&] { Load(*synth, ProjectWith(6.0f, Id(6, 7), 0, false, nullptr)); },
         [&] { return synth->GetSingleId() == Id(6, 7); }},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared outside the locked scope so that it can be joined after the lock is released.
        // Joining while the lock is held would deadlock, as the writer is waiting for it.
        std::thread writer;
        {
            cScopedLock audioThread(manager->GetLock());
            writer = std::thread(c.write);
            // Gives the writer time to start and reach the lock. A write that did not wait would
            // be finished by now and fail the next check.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(c.written());
        }
        writer.join();
        EXPECT_TRUE(c.written());
    }
}
