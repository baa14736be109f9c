#pragma once

#include <filesystem>
#include <string>

#include "BrowserFixture.h"
#include "RecordingHost.h"
#include "mixer/EffectUnits.h"
#include "project/ProjectList.h"
#include "project/ui/SetupPanelProject.h"

namespace ProjectTest
{
using Page = cSetupPanelProject;

// The project page on the whole screen over the engine as start-up leaves
// it, its project "Song" open at "User/Projects/Song.prj". Without a job
// thread the overlay runs each job at once and completes it a frame later.
class ProjectPageFixture : public BrowserFixture
{
protected:
    ProjectPageFixture()
    {
        std::filesystem::remove_all(Native("User/Projects/Song.prj"));
        BuildShapeTables();
        RegisterEffectPackages();
        new cInstrumentSlotTable();
        new cSequencer();
        auto* packages = new cInstrumentPackageRegistry();
        kest = new cStandInPackage("Kest");
        packages->AddPackage(kest);
        packages->AddPackage(new cMixingDeskPackage());
        packages->AddPackage(new cStandInPackage("VRX"));
        new cProjectList();
        project = cProjectList::GetInstance()->NewProject();
        project->NewDefault(cGenString("User/Projects/Song.prj"), 0);
        project->Activate();
        page = Place(new Page(&host), {0.0f, 0.0f, 1024.0f, 768.0f});
        Frame(2);
    }
    ~ProjectPageFixture() override
    {
        root->RemoveAllChildren();
        delete cProjectList::GetInstance();
        delete cInstrumentSlotTable::GetInstance();
        delete cInstrumentPackageRegistry::GetInstance();
        delete cSequencer::GetInstance();
        DeleteEffectPackages();
        FreeShapeTables();
    }

    void TapWidget(cWidget* widget)
    {
        const cRect& rect = widget->GetRect();
        Tap(1, (rect.xMin + rect.xMax) * 0.5f, (rect.yMin + rect.yMax) * 0.5f);
        Frame();
    }
    void TapPage(int32_t button) { TapWidget(page->GetButton(button)); }
    // Through the overlay to the job's completion and the frames after it.
    void RunJob()
    {
        FinishJob();
        Frame(2);
    }
    void SaveSong()
    {
        project->SetModified(true);
        Frame();
        TapPage(Page::kButtonSave);
        RunJob();
    }
    std::string Title() const { return host.alert->GetName(); }
    std::string LastMessage() const { return host.messages.empty() ? "" : host.messages.back(); }
    std::string ProjectPath() const { return project->GetPath().CStr(); }

    cStandInPackage* kest = nullptr;
    cRecordingHost projectHost;
    cProject* project = nullptr;
    Page* page = nullptr;
};
} // namespace ProjectTest
