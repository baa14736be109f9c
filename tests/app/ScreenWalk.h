#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "AppTestSupport.h"
#include "audio/WaitUntil.h"
#include "app/WidgetStatusBar.h"
#include "base/Clock.h"
#include "base/CriticalSection.h"
#include "render/DrawList.h"
#include "render/Renderer.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"
#include "sequencer/TrackList.h"
#include "support/TestRenderer.h"
#include "ui/InputManager.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

// The real program driven from inside one of its own frames: frames run as
// the loop runs them, taps go through the input manager, and a widget can be
// drawn alone into the frame to be read. Main thread only.
class cScreenWalk
{
public:
    explicit cScreenWalk(cScriptedApplication& application) : mApp(application) {}

    // Frames as the loop runs them, so that slides and fades finish. Only a
    // frame drawn alone is read, so these leave their draws out.
    void Settle(int frames = 30)
    {
        cTestRenderer::SetCurrentDrawing(false);
        for (int i = 0; i < frames; ++i)
        {
            mApp.Update();
            mApp.Render();
            if (mEachFrame)
                mEachFrame();
        }
    }

    // Looks at every frame from now on, those of a tap too, so a change that
    // comes within a tap's frames is seen in its own frame.
    void WatchEachFrame(std::function<void()> watch) { mEachFrame = std::move(watch); }

    // Frames until the condition holds, looked at after each; false when a
    // loaded machine's worth of waiting passes first. For work on other
    // threads (a job, the audio thread), which takes its time however many
    // frames a fast loop runs meanwhile.
    [[nodiscard]] bool SettleUntil(const std::function<bool()>& condition)
    {
        return WaitUntil(
            [&] {
                Settle(1);
                return condition();
            },
            kStateWait);
    }

    void TapAt(const cRect& rect)
    {
        const float x = 0.5f * (rect.xMin + rect.xMax), y = 0.5f * (rect.yMin + rect.yMax);
        gInputManager->TouchBegan(1, x, y, GetSeconds());
        Settle(2);
        gInputManager->TouchEnded(1, x, y);
        Settle(2);
    }
    void TapNamed(const char* name)
    {
        Settle();
        cWidget* widget = FindNamed(Root(), name);
        ASSERT_NE(widget, nullptr) << name;
        TapAt(widget->GetRect());
    }
    void TapButton(cWidgetStatusBar& bar, int32_t tag) { TapAt(bar.GetButton(tag)->GetRect()); }

    static cWidget* Root() { return cWidgetManager::GetInstance()->GetRoot(); }

    static cWidget* FindNamed(cWidget* widget, const char* name)
    {
        if (!widget->IsVisible())
            return nullptr;
        if (std::strcmp(widget->GetName(), name) == 0 && !(widget->GetFlags() & kWidgetNotYetDrawn))
            return widget;
        for (cWidget* child = widget->GetFirstChild(); child; child = child->GetNext())
            if (cWidget* found = FindNamed(child, name))
                return found;
        if (auto* container = dynamic_cast<cWidgetModalContainer*>(widget))
            for (int i = 0; i < container->GetLayerCount(); ++i)
                if (cWidget* found = FindNamed(container->GetLayer(i).widget, name))
                    return found;
        return nullptr;
    }

    template <class T>
    static T* FindShown(cWidget* widget)
    {
        if (!widget->IsVisible())
            return nullptr;
        if (auto* found = dynamic_cast<T*>(widget))
            return found;
        for (cWidget* child = widget->GetFirstChild(); child; child = child->GetNext())
            if (T* found = FindShown<T>(child))
                return found;
        // Pages pushed as layers, as the sampler is.
        if (auto* container = dynamic_cast<cWidgetModalContainer*>(widget))
            for (int i = 0; i < container->GetLayerCount(); ++i)
                if (T* found = FindShown<T>(container->GetLayer(i).widget))
                    return found;
        return nullptr;
    }

    // A whole frame of the widget and what it holds, nothing else, drawn to
    // be read.
    static void DrawAlone(cWidget& widget)
    {
        cTestRenderer::SetCurrentDrawing(true);
        gRenderer->Clear(kClearColour | kClearDepth | kClearStencil);
        cDrawList& list = *cWidgetManager::GetInstance()->GetDrawList();
        list.Begin();
        widget.DrawTree(list);
        list.End();
    }

    // A part of the length at the start of the song, on the first track of
    // the slot's instrument, holding a note of each pitch at its start.
    static cPatternInstance* AddPart(int32_t slot, int32_t length, const std::vector<int32_t>& notes,
                                     int32_t noteLength)
    {
        cSequencer& sequencer = *cSequencer::GetInstance();
        cPatternInstance* part = cPatternInstance::CreateWithPrivatePattern();
        part->start = 0;
        part->length = length;
        part->pattern->loopLength = length;
        cScopedLock lock(sequencer.GetLock());
        for (const int32_t note : notes)
        {
            cPatternEvent* event = cPatternEvent::Allocate();
            event->time = 0;
            event->length = noteLength;
            event->SetNote(note);
            event->SetVelocity(100);
            part->pattern->InsertEventSorted(event);
        }
        cTrackList& tracks = *sequencer.GetTrackList();
        tracks.GetTrack(tracks.GetGroup(slot).first)->InsertPart(part);
        return part;
    }

protected:
    cScriptedApplication& mApp;
    std::function<void()> mEachFrame;
};
