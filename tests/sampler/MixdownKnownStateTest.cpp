#include "MixdownFixture.h"

#include "mixer/Effect.h"
#include "mixer/EffectRack.h"

using namespace MixdownTest;

// A mixdown owns the engine while it runs and starts from one known state,
// whatever sounded before it: the pieces of that state one by one, on the
// tone instrument of slot 2.
namespace
{
constexpr int32_t kNote = 69;

class MixdownKnownState : public cMixdownFixture
{
protected:
    // The whole song's final mix, the tail off.
    std::string MixDown()
    {
        EXPECT_EQ(Render("User/Mixdowns/Mix.wav", cMixdown::kRegionEntireSong, cMixdown::kOutputFinalMix, false),
                  cMixdown::kResultWritten);
        return ReadBytes(Native("User/Mixdowns/Mix.wav"));
    }
};

int32_t Peak(const std::vector<int16_t>& samples)
{
    int32_t peak = 0;
    for (int16_t x : samples)
        peak = std::max(peak, std::abs(int32_t(x)));
    return peak;
}

cMixerChannel& StripOfSlot(int32_t slot) { return *static_cast<cMixerChannel*>(Slot(slot)->GetChannel(0)); }
} // namespace

// A preview playing when a mixdown starts is no part of the song: the file
// holds the song alone, and the preview is stopped.
TEST_F(MixdownKnownState, AnAuditionPlayingWhenTheMixdownStartsIsNotInTheFile)
{
    AddPart(2, 0, kBar, kNote, kBar);
    const std::string alone = MixDown();
    cAuditionPlayer audition;
    ASSERT_TRUE(PlayPreviewLoop(audition));
    ExpectSameFile(MixDown(), alone, "a mixdown with a preview sounding");
    EXPECT_FALSE(audition.IsActive());
}

// A note left sounding in a module whose ring is full, and stays full (its
// blocks drain nothing, as for a module not processed): neither the stop's
// all-notes-off nor a reset sent through the ring can reach it. The render
// silences and restarts the module where it stands all the same.
TEST_F(MixdownKnownState, AResetThatTheRingWouldDropStillStartsTheRenderSilent)
{
    AddPart(2, 0, kBar);
    cToneModule& tone = Tone(2);
    cAudioEvent on;
    on.type = kAudioEventNoteOn;
    on.SetNote(kNote, 100);
    on.wordB = 1;
    tone.HandleEvent(on);
    tone.settings.holdEvents = true;
    while (tone.PostEvent(cAudioEvent()))
    {
    }
    EXPECT_EQ(Peak(Samples(MixDown())), 0) << "the note sounds into the render";
}

// A chorus on a desk strip sweeps on through live play and through each
// render; the render starts its sweep over, so two mixdowns in one program
// are the same bytes.
TEST_F(MixdownKnownState, AChorusOnADeskStripMixesDownToTheSameBytesTwice)
{
    cEffectRackNode* slot = StripOfSlot(2).insertRack.FindNode("SLOT1");
    slot->InstallEffect("VELTRIX");
    ASSERT_NE(slot->GetEffect(), nullptr);
    slot->GetEffect()->SetEnabled(true);
    AddPart(2, 0, kBar, kNote, kBar);
    const std::string first = MixDown();
    ASSERT_GT(Peak(Samples(first)), 1000) << "the note sounds through the chorus";
    ExpectSameFile(MixDown(), first, "a second mixdown");
}
