/*
 * Creates and frees the project records, and keeps two outside registrations in step with them:
 * the MIDI-file host for the list's own lifetime, the modified flag for the current project's.
 */
#include "project/ProjectList.h"

#include "base/ProjectModified.h"
#include "project/Project.h"
#include "project/ProjectSlots.h"
#include "sequencer/MIDIFileProjectHost.h"

namespace
{
// MIDI-file import and export, below the projects, reach the current
// project and its slot operation through this.
class cProjectListMIDIFileHost : public cMIDIFileProjectHost
{
public:
    bool HasCurrentProject() override
    {
        const cProjectList* list = cProjectList::GetInstance();
        return list && list->GetCurrentProject();
    }
    // The leading :: reaches the free function; without it the method would call itself without
    // end.
    void SetInstrumentSlot(cInstrument* instrument, int32_t slot, bool deleteOld) override
    {
        ::SetInstrumentSlot(instrument, slot, deleteOld);
    }
};

cProjectListMIDIFileHost sMIDIFileHost;
} // namespace

cProjectList::cProjectList() : cSingleton(this) { SetMIDIFileProjectHost(&sMIDIFileHost); }

cProjectList::~cProjectList()
{
    CloseAll();
    SetMIDIFileProjectHost(nullptr);
}

cProject* cProjectList::NewProject(eFolder folder)
{
    auto* project = new cProject();
    mProjects.PushFront(project);
    if (folder == eFolder::kNow)
        project->NewUntitled(false);
    else
        project->NewUntitledUnmade();
    // A later project joins the list but takes over neither the current place nor the modified
    // flag.
    if (!mCurrent)
    {
        mCurrent = project;
        SetProjectModifiedFlag(&project->GetModifiedFlag());
    }
    return project;
}

void cProjectList::CloseAll()
{
    while (cProject* project = mProjects.GetLast())
    {
        mProjects.Remove(project);
        if (project->IsActive())
            project->Deactivate();
        project->Unload();
        if (project == mCurrent)
        {
            // Cleared only after Deactivate and Unload, which still run with the project current,
            // and before the delete, so neither pointer outlives it.
            SetProjectModifiedFlag(nullptr);
            mCurrent = nullptr;
        }
        delete project;
    }
}
