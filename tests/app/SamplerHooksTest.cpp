/*
 * Drives the sampler page through the two hosts that can request it and checks both the page on
 * screen and the answer sent back. A host's ShowSampler takes a delegate into a cRequester, the
 * page shows after a frame, and closing it calls that delegate with a result and what was kept.
 * The fixture supplies the UI, the status bar and the frame stepping, and the page is one shared
 * object, so each case must close it before the next begins.
 */
#include "MainScreenFixture.h"

#include <string>

#include "app/AppAnalogueSynthHost.h"
#include "app/AppTriggerPadHost.h"
#include "audio/Sample.h"
#include "audio/SampleRegistry.h"
#include "sampler/WidgetSampler.h"
#include "ui/WidgetModalContainer.h"
#include "ui/WidgetTabView.h"

namespace
{
// What the pad editor and the synthesizer's sample layer are told.
struct cRequester
{
    // A null path is stored as an empty string, since a std::string cannot be built from null.
    intptr_t OnPadDone(int32_t result, const char* path)
    {
        results.push_back(result);
        paths.push_back(path ? path : "");
        return 0;
    }
    // The path is copied during the call, so no sample pointer is kept; "(none)" marks a null
    // sample.
    intptr_t OnLayerDone(int32_t result, cSample* sample)
    {
        results.push_back(result);
        paths.push_back(sample ? sample->GetPath() : "(none)");
        return 0;
    }
    // Both lists grow together, so their last entries belong to the same answer.
    std::vector<int32_t> results;
    std::vector<std::string> paths;
};

using SamplerHooks = MainScreenFixture;
} // namespace

// Both requesters reach the main UI's one page: shown over the main window
// with its own back action, and told what was kept as they expect it.
TEST_F(SamplerHooks, RequestersOpenThePageAndHearWhatWasKept)
{
    cWidgetSampler* page = ui->GetSampler();
    ASSERT_NE(page, nullptr);
    cSample* sample = cSample::Create("User/Samples/Kick.wav", 16, 1, 44100, 100);
    ASSERT_NE(sample, nullptr);
    cAppTriggerPadHost pads;
    cAppAnalogueSynthHost synth;
    EXPECT_TRUE(pads.HasSampler());
    EXPECT_TRUE(synth.HasSampler());
    cRequester requester;
    // closeWith is the page's own code, result the number the requester hears: 1 for saved, 0 for
    // nothing kept. The last row passes a sample yet expects "(none)", so the layer is not simply
    // handed back what it gave.
    const struct
    {
        bool pad;
        cSample* given;
        int32_t closeWith;
        int32_t result;
        const char* path;
    } cases[] = {
        {true, sample, cWidgetSampler::kResultSaved, 1, "User/Samples/Kick.wav"},
        {true, nullptr, cWidgetSampler::kResultNothingKept, 0, ""},
        {false, sample, cWidgetSampler::kResultSaved, 1, "User/Samples/Kick.wav"},
        {false, sample, cWidgetSampler::kResultNothingKept, 0, "(none)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.pad ? "pad" : "layer") << " closed with " << c.closeWith);
        if (c.pad)
            pads.ShowSampler(c.given, "", cDelegate(&requester, &cRequester::OnPadDone));
        else
            synth.ShowSampler(c.given, false, cDelegate(&requester, &cRequester::OnLayerDone));
        Frame();
        ASSERT_TRUE(page->IsShown());
        EXPECT_EQ(page->GetSample(), c.given);
        // A given sample opens on Edit; with none there is nothing to edit, so the page opens on
        // Resample.
        EXPECT_EQ(page->GetTabView()->GetSelectedPage(),
                  c.given ? cWidgetSampler::kTabEdit : cWidgetSampler::kTabResample);
        EXPECT_EQ(ui->GetMainWindow()->GetTopLayerWidget(), page);
        EXPECT_EQ(bar->GetMode(), cWidgetStatusBar::kModeDialogueWithTransport);
        EXPECT_TRUE(bar->GetStateHandler().IsBoundTo(page));
        page->Close(c.closeWith);
        Frame();
        // Depth 0 means the page's status bar state is gone, so the next case starts from the same
        // bar.
        EXPECT_EQ(bar->GetStateDepth(), 0);
        ASSERT_FALSE(requester.results.empty());
        EXPECT_EQ(requester.results.back(), c.result);
        EXPECT_EQ(requester.paths.back(), c.path);
    }
    sample->Release();
}

// The status bar's back button leaves an unchanged sample at once.
TEST_F(SamplerHooks, BackLeavesAnUnchangedSample)
{
    cAppTriggerPadHost pads;
    cRequester requester;
    pads.ShowSampler(nullptr, "", cDelegate(&requester, &cRequester::OnPadDone));
    Frame();
    TapButton(cWidgetStatusBar::kBack);
    Frame();
    EXPECT_FALSE(ui->GetSampler()->IsShown());
    // Comparing the whole list also proves that the requester was answered exactly once.
    EXPECT_EQ(requester.results, (std::vector<int32_t>{0}));
}
