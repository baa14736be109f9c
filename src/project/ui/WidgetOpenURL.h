#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "ui/Widget.h"
#include "ui/WidgetProgress.h"

class cFileBrowserHost;
class cWidgetFileBrowser;

// Takes a file the program was asked to open (a project archive, a MIDI
// file or a WAV sample), asks where in the user's folders it goes with a
// file browser of its own and copies it there behind a progress overlay of
// its own. One file at a time; other types are refused. Several files are
// offered in turn, and what became of each is said once all are through:
// where each copy went on the status bar, the files not taken in an alert
// that stays until the user has read it. Main thread only, the copy on the
// job thread.
class cWidgetOpenURL : public cWidget
{
public:
    class cJobCopyFile : public cWidgetProgress::cJob
    {
    public:
        cJobCopyFile(const std::string& source, const std::string& destination);
        void Run(JobQueue::cJobQueue* queue) override;

        std::string sourcePath;
        std::string destinationPath;
        cGenStringFixed<128> errorText;
        // The project another run holds (a "Doc" path) that refused the
        // copy; empty otherwise.
        std::string heldElsewhere;
        bool success = false;
    };

    explicit cWidgetOpenURL(cFileBrowserHost* host);

    // True when the import was offered: the file exists, its type is known,
    // nothing else is being imported and the keyboard is closed.
    bool OpenFile(const char* path);
    // Offers the files one after another, each once the one before is copied
    // or declined (after any file already waiting). Then the status bar
    // tells, one line a copy, where each went; the first line at once when a
    // prompt was shown, the others as notices after it. The files that could
    // not be taken wait for TellRefusals.
    void OfferInTurn(const std::vector<std::string>& paths);
    // Once every file is through and the shared alert is free, shows the
    // files not taken and why, two to an alert, each alert until its OK.
    // The owner calls it each frame once nothing else may want the alert
    // first (the start-up page's questions): shown before, it would take
    // their place.
    void TellRefusals();
    bool HasRefusalsToTell() const { return !mRefusals.empty(); }
    // Ends the file's request, deleting nothing; the next file waiting is offered.
    void Cancel();

    void OnStateChange() override;

    int32_t GetState() const { return mState; }
    // A handed file is asking where it goes, or being copied.
    bool IsImportRunning() const { return mState == 0; }
    const char* GetHandedFile() const { return mHandedFile.c_str(); }
    cWidgetFileBrowser* GetBrowser() const { return mBrowser; }
    cWidgetProgress* GetProgress() const { return mProgress; }

protected:
    ~cWidgetOpenURL() override;

private:
    // A handed file not taken: its name and why, "(not found)" say.
    struct cRefusal
    {
        std::string name;
        const char* reason = "";
    };

    // False with the reason, when the file is not offered.
    bool Offer(const std::string& path, cRefusal& refusal);
    void OfferWaiting();
    void TellOutcomes();
    intptr_t OnRefusalsSeen(intptr_t button);
    intptr_t OnBrowserDone(int32_t result, cWidgetFileBrowser* browser);
    intptr_t OnCopyDone(cJobCopyFile* job, cWidgetProgress* overlay);
    std::string DescribeDestination() const;
    void NoteCopied();
    void ReportFailure(const cJobCopyFile& job);

    cFileBrowserHost* mHost;
    // -1 idle, 0 waiting for the browser or the copy.
    int32_t mState = -1;
    std::string mHandedFile;
    // Where in "Doc" the user chose to copy it.
    cGenStringFixed<260> mChosenPath;
    std::deque<std::string> mWaiting;
    // Where the files offered in turn were copied, told once all are through.
    std::vector<std::string> mCopies;
    // The files not taken, oldest first, until the user has seen them.
    std::vector<cRefusal> mRefusals;
    // How many of them the alert on screen shows.
    size_t mRefusalsShown = 0;
    // A prompt showed since the outcomes were last told: the first is said at once.
    bool mPrompted = false;
    cWidgetFileBrowser* mBrowser;
    cWidgetProgress* mProgress;
};
