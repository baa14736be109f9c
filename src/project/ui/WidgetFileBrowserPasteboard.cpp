/*
 * Offers the selected sample to the system-wide pasteboard and pastes pasteboard files into the
 * folder being browsed. Each action starts in one method and ends in a delegate that the
 * pasteboard or its page calls with the outcome. A copy builds a native path and checks the
 * sample's format before anything is offered. A paste asks for write permission first, then hands
 * the folder to the paste page and refreshes the listing on success.
 */
#include "audio/WavFile.h"
#include "base/FileSystem.h"
#include "base/PathUtils.h"
#include "project/FileList.h"
#include "project/Pasteboard.h"
#include "project/ui/FileBrowserHost.h"
#include "project/ui/WidgetFileBrowser.h"
#include "project/ui/WidgetPasteboard.h"
#include "ui/StatusBarHost.h"
#include "ui/WidgetAlert.h"

// The browser's two pasteboard actions, which no button of this program
// carries: offering the selected sample, and pasting into the current folder.

namespace
{
using tPath = cGenStringFixed<cWidgetFileBrowser::kPathCapacity>;
using tLine = cGenStringFixed<cWidgetAlert::kLineCapacity>;

constexpr int32_t kInfoAlert = 0x600;
constexpr float kCopiedSeconds = 4.0f;
constexpr const char* kNothingPasted = "nothing was pasted.";

// The pasteboard takes 44.1 kHz 16-bit PCM, mono or stereo.
bool IsPasteboardSample(const char* nativePath)
{
    cWavFile wav;
    // The order matters: the format getters are asked only once OpenRead has succeeded. A 48000 Hz
    // or 24-bit file fails here, as does one with three channels.
    return wav.OpenRead(nativePath) && wav.GetFormatTag() == cWavFile::kFormatPCM &&
           (wav.GetChannels() == 1 || wav.GetChannels() == 2) && wav.GetSampleRate() == 44100 &&
           wav.GetBitsPerSample() == 16;
}
} // namespace

void cWidgetFileBrowser::CopyToPasteboard()
{
    const cEntry* entry = GetSelectedEntry();
    tPath native;
    bool offered = false;
    if (entry && mFiles)
    {
        // The buffer has a fixed capacity, so comparing lengths catches a root path that was cut
        // on assignment. Root, folder and name are then joined in that order, and the file is
        // opened only if the whole path fitted.
        native = *mFiles->GetRootPath();
        offered = native.Length() == mFiles->GetRootPath()->Length() && PathAppend(native, mCurrentFolder) &&
                  PathAppend(native, cGenString(entry->name.c_str())) && IsPasteboardSample(native.CStr());
    }
    // An empty selection and a path that does not fit end here too, not just a wrong format.
    if (!offered)
    {
        ShowAlert(kInfoAlert, "Copy to Pasteboard", "The pasteboard only supports 44.1kHz 16 bit samples", "", false);
        return;
    }
    cFileList files;
    files.Add(native.CStr());
    if (cPasteboard* pasteboard = cPasteboard::GetInstance())
        pasteboard->AddFile(files, cDelegate(this, &cWidgetFileBrowser::OnPasteboardCopyDone));
}

intptr_t cWidgetFileBrowser::OnPasteboardCopyDone(const void* copyResult)
{
    const auto* result = static_cast<const cPasteboard::cCopyResult*>(copyResult);
    const cGenString name = PathGetFileName(cGenString(result->firstPath));
    tLine line;
    // Checked before the cancel flag, so a copy that added at least one file is reported as
    // copied.
    if (result->filesAdded > 0)
    {
        line.Printf("Copied '%s' to pasteboard", name.CStr());
        mHost->ShowTimedMessage(line.CStr(), kCopiedSeconds);
        return 0;
    }
    if (result->cancelled)
    {
        ShowAlert(kInfoAlert, "Copy Cancelled", "Copy was cancelled.  No files were added to the pasteboard.", "",
                  false);
        return 0;
    }
    line.Printf("Couldn't copy '%s' to the pasteboard", name.CStr());
    ShowAlert(kInfoAlert, "Copy Failed", line.CStr(), "", false);
    return 0;
}

// The pasteboard's files land in the current folder through no writer of
// the documents' mount here, so the paste asks the writers' gate first.
void cWidgetFileBrowser::PasteFromPasteboard()
{
    StopAudition();
    cWidgetPasteboard* page = mHost->GetPasteboardPage();
    if (!page)
        return;
    std::string held;
    // On refusal held receives what is open elsewhere, which the message then names.
    if (mFiles && !mFiles->MayWrite(mCurrentFolder, eFolderWrite::kInto, &held))
    {
        TellOpenElsewhere("Paste Files", held, kNothingPasted);
        return;
    }
    // The page needs its target before it is shown.
    page->SetTargetFolder(mCurrentFolder.CStr());
    page->Show(cDelegate(this, &cWidgetFileBrowser::OnPasteDone));
}

intptr_t cWidgetFileBrowser::OnPasteDone(int32_t result, const char* fileName)
{
    if (result == 1)
    {
        // The listing is read again first, so that the pasted file is there to be selected.
        Refresh();
        SelectByName(fileName);
    }
    return 0;
}
