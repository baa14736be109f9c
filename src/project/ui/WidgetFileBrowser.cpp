/*
 * Lists one folder of the "Doc" file system and lets the user pick, open or save an entry. A
 * caller uses Reset, fills in the public fields and types, and calls Show, which walks to the
 * start path. Each move to another folder runs Refresh to rebuild mEntries and then picks a row
 * through Select, which updates the description and the buttons. Accept or Cancel closes the page
 * and reports through mCompletion. The rows share one vector, so pointers to entries and row
 * numbers hold only until the next Refresh.
 */
#include "project/ui/WidgetFileBrowser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "audio/WavFile.h"
#include "base/FileSystem.h"
#include "base/DiskFiles.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/RecoveryFiles.h"
#include "base/RootPaths.h"
#include "base/UTF8.h"
#include "mixer/AuditionPlayer.h"
#include "project/AutoSave.h"
#include "project/ConflictVersions.h"
#include "project/VersionFolderNames.h"
#include "project/KeptVersions.h"
#include "project/ProjectSlots.h"
#include "project/SaveVersions.h"
#include "project/ui/BrowserSprites.h"
#include "project/ui/FileBrowserHost.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/DrawHelpers.h"
#include "ui/StatusBarHost.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetScrollBar.h"

namespace
{
using tPath = cGenStringFixed<cWidgetFileBrowser::kPathCapacity>;

// Left and top from the parent's start, then width and height.
constexpr uint32_t kPlacedInParent = 0x1133;
constexpr uint32_t kButtonStyle = 0x11;
constexpr uint32_t kUpButtonStyle = 9;
constexpr uint32_t kOddRowColour = 0xff2c2c2cu;
constexpr uint32_t kEvenRowColour = 0xff404040u;
constexpr uint32_t kNameColour = 0xffdcdcdcu;
constexpr uint32_t kSelectedNameColour = 0xffffffffu;
constexpr uint32_t kFrameColour = 0xff808080u;
// OnLayout uses this to aim for rows of about 60 pixels, but never fewer than six of them.
constexpr float kRowsPerPixel = 1.0f / 60.0f;
constexpr float kMinimumVisibleRows = 6.0f;
// Both offsets count from the left edge of a row: the icon is placed at 16 pixels and the name
// starts at 38.
constexpr float kNameOffset = 38.0f;
constexpr float kIconOffset = 16.0f;

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// The text after the name's last '.', empty without one.
const char* ExtensionOf(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    const char* separator = std::strrchr(name, '/');
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension, while
    // "a/b.wav" has "wav".
    return dot && (!separator || dot > separator) ? dot + 1 : "";
}

bool SameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The save of a package a row stands for.
eGeneration GenerationOfRow(int32_t kind)
{
    // Every kind not named here counts as the last save, including the row of all kept versions.
    // Accept and UpdateButtons therefore test for that row themselves.
    switch (kind)
    {
    case cWidgetFileBrowser::kKindPackageBackup:
        return eGeneration::kSaveBefore;
    case cWidgetFileBrowser::kKindPackageAutosave:
        return eGeneration::kAutoSave;
    case cWidgetFileBrowser::kKindPackageKept:
    case cWidgetFileBrowser::kKindPackageConflict:
        return eGeneration::kKept;
    default:
        return eGeneration::kLastSave;
    }
}

// A project's folders of kept versions and of auto-saves are the
// program's: their versions are the project's rows, opened whole, never a
// folder to walk or files to pick.
bool IsKeptFolderOfProject(const cGenString& folder, const char* name)
{
    // The folder names are matched exactly, the project's extension without regard to case. The
    // same names outside a "prj" folder are ordinary folders.
    return (std::strcmp(name, cKeptVersions::kFolderName) == 0 || std::strcmp(name, cAutoSave::kFolderName) == 0) &&
           SameNoCase(ExtensionOf(folder.CStr()), "prj");
}

// The text after the last '/' or '\\'; the whole text without one.
const char* LastComponent(const char* path)
{
    // A path that ends in a separator yields an empty text, which is why paths are stripped of it
    // before they get here.
    const char* last = path;
    for (const char* c = path; *c; ++c)
        if (IsPathSeparator(*c))
            last = c + 1;
    return last;
}

void DropTrailingSeparator(cGenString& text)
{
    const int length = text.Length();
    // Removes one separator at most and leaves an empty text alone.
    if (length > 0 && IsPathSeparator(text.CStr()[length - 1]))
        text.Truncate(length - 1);
}

void ForwardSlashes(cGenString& text)
{
    PathToForwardSlashes(text);
    DropTrailingSeparator(text);
}
} // namespace

cWidgetFileBrowser::cWidgetFileBrowser(cFileBrowserHost* host) : mHost(host)
{
    SetName("");
    // The scroller reports taps to this object through OnRowSelected.
    mScroller.owner = this;
    mScroller.listener = this;
    mNameFont.Select(GetTextSize(kTextSizeAlert));
    mInfoFont.Select(GetTextSize(kTextSizeToggle));
    MakeButtons();
    mScrollBar = CreateScrollBar(true, false);
    mScrollBar->windowMovedDelegate = cDelegate(this, &cWidgetFileBrowser::OnScrollBarMoved);
    AddChild(mScrollBar);
    // Runs last and leaves the page with no request; the buttons made above are not affected by
    // it.
    Reset();
}

cWidgetFileBrowser::~cWidgetFileBrowser()
{
    // The page holds its own reference to each button and to the scroll bar besides the one it has
    // as their parent, and gives it back here.
    for (cWidgetButton* button : mButtons)
        if (button)
            button->Release();
    mScrollBar->Release();
}

void cWidgetFileBrowser::MakeButtons()
{
    struct cButtonDef
    {
        // Serves both as the button's tag and as its index in mButtons, so each id may occur only
        // once and must be below the array's size.
        int32_t id;
        const char* label;
        int32_t mode;
        uint32_t style;
    };
    static const cButtonDef kButtons[] = {
        {kButtonUp, "", kButtonPush, kUpButtonStyle},
        {kButtonDelete, "Delete", kButtonPush, kButtonStyle},
        {kButtonSaveAs, "Save As", kButtonPush, kButtonStyle},
        {kButtonNewFolder, "New Folder", kButtonPush, kButtonStyle},
        {kButtonAccept, "Open", kButtonPush, kButtonStyle},
        {kButtonLoadCopy, "Load Copy", kButtonPush, kButtonStyle},
        {kButtonAudition, "Audition", kButtonCycle, kButtonStyle},
        {kButtonOpenFolder, "Open Folder...", kButtonPush, kButtonStyle},
        {kButtonRename, "Rename", kButtonPush, kButtonStyle},
        {kButtonKeepAside, "Keep Aside", kButtonPush, kButtonStyle},
    };
    for (const cButtonDef& def : kButtons)
    {
        cWidgetButton* button = CreateButton(def.label, def.mode, def.style);
        button->SetTag(def.id);
        button->clickDelegate = cDelegate(this, &cWidgetFileBrowser::OnButtonClicked);
        AddChild(button);
        mButtons[def.id] = button;
    }
    SetButtonIcon(mButtons[kButtonUp], Sprite(BrowserSprite::kUpArrow));
    // The toggle starts on and keeps its state between requests.
    mButtons[kButtonAudition]->value = 1;
}

void cWidgetFileBrowser::Reset()
{
    // Clears what a caller may set, so nothing from an earlier request leaks into the next.
    // Selection, depth and completion are not touched here; Show sets them.
    SetName("");
    rootFolder = "";
    path = "";
    generation = eGeneration::kLastSave;
    autoSave = "";
    extension = "";
    actionLabel = "";
    mCurrentFolder = "";
    mDisplayFolder = "";
    mPreselectedPath = "";
    mName = "";
    mInfoText1 = "";
    mInfoText2 = "";
    for (cType& type : mFileTypes)
        type = cType();
    for (cType& type : mPackageTypes)
        type = cType();
    mFileTypeCount = 0;
    mPackageTypeCount = 0;
    mFlags = 0;
}

bool cWidgetFileBrowser::AddFileType(const char* text, const cAtlasSprite* icon)
{
    // The slots are fixed. A type that finds no free one is refused, and the types already added
    // stay.
    if (mFileTypeCount >= kFileTypeSlots)
        return false;
    mFileTypes[mFileTypeCount].extension = text;
    mFileTypes[mFileTypeCount].icon = icon;
    ++mFileTypeCount;
    return true;
}

bool cWidgetFileBrowser::AddPackageType(const char* text, const cAtlasSprite* icon)
{
    // As with file types, the text is the extension without its dot, since it is compared with
    // what ExtensionOf returns.
    if (mPackageTypeCount >= kPackageTypeSlots)
        return false;
    mPackageTypes[mPackageTypeCount].extension = text;
    mPackageTypes[mPackageTypeCount].icon = icon;
    ++mPackageTypeCount;
    return true;
}

void cWidgetFileBrowser::Show(uint32_t flags, const cDelegate& completion)
{
    Open(cDelegate(this, &cWidgetFileBrowser::OnBack));
    // Without this file system the page still opens, but NavigateTo enters nothing and the list
    // stays empty.
    mFiles = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    mFlags = flags;
    mCompletion = completion;
    mDepth = mRootDepth = 0;
    mFolderProtection = mItemProtection = 0;
    mSelection = -1;
    // An action left waiting by an earlier request must not be completed by an alert of this one.
    mPendingAction = kActionNone;
    mInProject = false;
    mAutoPrompt = false;
    mButtons[kButtonAudition]->SetVisible((flags & kFlagAudition) != 0);
    ForwardSlashes(rootFolder);
    ForwardSlashes(path);
    mCurrentFolder = "";
    mDisplayFolder = "";
    mPreselectedPath = "";
    mInfoText1 = "";
    mInfoText2 = "";
    mName = "";
    // Fills in a label only where the caller gave none.
    if (actionLabel.IsEmpty())
        actionLabel = (flags & kFlagSave) ? "Save" : "Load";
    // Walks to the root first and notes the depth reached, which is the level GoUp will not pass.
    // With the root "User" that depth is 1; a start in "User/Mixdowns" then brings mDepth to 2 and
    // allows one step up.
    NavigateTo(rootFolder, 0);
    mRootDepth = mDepth;
    if (mDisplayFolder.Length() >= 4 && strncasecmp(mDisplayFolder.CStr(), "User", 4) == 0)
    {
        // The title leaves out the user's top folder: "User/Mixdowns" becomes "Mixdowns", and
        // "User" alone becomes empty. Only the display text is cut; mCurrentFolder keeps the full
        // path.
        const int32_t cut = IsPathSeparator(mDisplayFolder.CStr()[4]) ? 5 : 4;
        mDisplayFolder.Replace(0, cut, cGenString(""), 0);
    }
    const int32_t rootLength = rootFolder.Length();
    // A start path outside the root is not followed, and the list stays at the root.
    if (strncasecmp(path.CStr(), rootFolder.CStr(), size_t(rootLength)) == 0)
    {
        // Skips the part already entered and its separator: for the root "User" and the path
        // "User/Mixdowns" the offset is 5. An empty root gives 0.
        const int32_t offset = rootLength + ((rootLength > 0 && IsPathSeparator(path.CStr()[rootLength])) ? 1 : 0);
        NavigateTo(path, std::min(offset, path.Length()));
    }
    // Keeps the last part of the start path as the proposed name, then clears path, which from now
    // on holds only the answer.
    mName = LastComponent(path.CStr());
    path = "";
    Refresh();
    UpdateButtons();
    // The prompt opens at once only when the proposed name already has the requested extension.
    if ((flags & kFlagNameAtOnce) && SameNoCase(ExtensionOf(mName.CStr()), extension.CStr()))
    {
        mPendingAction = kActionSaveName;
        mAutoPrompt = true;
        PromptSaveName(true);
    }
}

void cWidgetFileBrowser::NavigateTo(const cGenString& target, int32_t offset)
{
    // Enters the target one component at a time, starting at the offset. For "User/Mixdowns/a.wav"
    // and offset 5 it enters "Mixdowns", moves to position 14 and selects the row "a.wav". It
    // stops quietly at the first part that is missing or cannot be entered, leaving the list at
    // the last folder reached.
    const char* text = target.CStr();
    int32_t start = offset;
    while (text[start] != '\0' && mFiles)
    {
        int32_t end = start;
        while (text[end] != '\0' && !IsPathSeparator(text[end]))
            ++end;
        // A doubled separator gives an empty component, which is skipped.
        if (end == start)
        {
            ++start;
            continue;
        }
        // The status is asked for the whole path from the beginning of the text, not for the
        // component alone.
        const std::string upToHere(text, size_t(end));
        const std::string component(text + start, size_t(end - start));
        // A start path, perhaps from a settings file, never climbs out of the
        // folders it names.
        if (component == "." || component == "..")
            return;
        File::sFileStatus status;
        if (!mFiles->Stat(cGenString(upToHere.c_str()), &status))
            return;
        // A package is a folder on the disk but a row in the list, so it ends the walk like a file
        // does.
        if (status.IsFolder() && FindPackageType(component.c_str()) < 0)
        {
            if (!EnterFolder(component.c_str()))
                return;
            if (text[end] == '\0')
                return;
            start = end + 1;
            continue;
        }
        tPath joined;
        // The entry a save started from is remembered, so that Accept can save over it again
        // without asking.
        if (SelectByName(component.c_str()) && (mFlags & kFlagSave) && JoinCurrent(component.c_str(), joined))
            mPreselectedPath = joined;
        return;
    }
}

// Only paths the files layer can reach below its root are handed out.
bool cWidgetFileBrowser::JoinCurrent(const char* name, cGenString& out) const
{
    // The paths layer takes '\\' for a separator: such a name cannot be
    // reached unchanged.
    if (std::strchr(name, '\\'))
        return false;
    // A fixed buffer can cut the text short, so the lengths are compared to notice a folder that
    // did not fit. The output may have been changed even when the answer is false.
    out.Assign(mCurrentFolder);
    if (out.Length() != mCurrentFolder.Length() || !PathAppend(out, cGenString(name)))
        return false;
    tPath native;
    if (!mFiles)
        return true;
    // The path must also fit once the file system's root is put in front of it. Without a file
    // system this cannot be checked and the joined path is accepted.
    native = *mFiles->GetRootPath();
    return PathAppend(native, out);
}

// A folder whose path does not fit is not entered, nor a hidden one nor a
// project's kept versions: the list stays where it is.
bool cWidgetFileBrowser::EnterFolder(const char* name)
{
    // Both new paths are built in locals and stored only when every test has passed, so a refusal
    // leaves folder, title and depth in step.
    tPath folder, display;
    display = mDisplayFolder;
    if (IsHiddenName(name) || IsKeptFolderOfProject(mCurrentFolder, name) || !JoinCurrent(name, folder) ||
        !PathAppend(display, cGenString(name)))
        return false;
    // The title shows a folder without its extension, as its row does: "Mixes.old" reads "Mixes".
    // The number of components stays the same, which GoUp needs to shorten both paths together.
    PathRemoveExtension(display);
    mCurrentFolder = folder;
    mDisplayFolder = display;
    ++mDepth;
    Refresh();
    Select(-1);
    return true;
}

void cWidgetFileBrowser::GoUp()
{
    // The root depth is the upper limit, whatever folders lie above it on the disk.
    if (mDepth <= mRootDepth)
        return;
    DropTrailingSeparator(mCurrentFolder);
    DropTrailingSeparator(mDisplayFolder);
    // Copied, because the folder text it points into is cut just below, and the name is needed
    // afterwards to select the folder that was left.
    const std::string left = LastComponent(mCurrentFolder.CStr());
    // From "User/Mixdowns", 13 characters with a last part of 8, the cut is 5 and the text is
    // truncated to the 4 characters of "User". A single component has a cut of 0 and leaves an
    // empty path.
    const int32_t cut = mCurrentFolder.Length() - int32_t(left.size());
    mCurrentFolder.Truncate(cut > 0 ? cut - 1 : 0);
    const char* displayLast = LastComponent(mDisplayFolder.CStr());
    const int32_t displayCut = int32_t(displayLast - mDisplayFolder.CStr());
    mDisplayFolder.Truncate(displayCut > 0 ? displayCut - 1 : 0);
    --mDepth;
    Refresh();
    // Selects the folder just left, so that opening it again takes one tap.
    SelectByName(left.c_str());
    StopAudition();
}

bool cWidgetFileBrowser::PassesFileFilter(const char* name) const
{
    const char* ext = ExtensionOf(name);
    // Backups and temporary files are dropped before the types are looked at, so listing "bak" as
    // a type does not show them without the flag.
    if (!(mFlags & kFlagShowBackups) && (SameNoCase(ext, "bak") || SameNoCase(ext, "tmp")))
        return false;
    // With no file types given, every other file passes.
    if (mFileTypeCount == 0)
        return true;
    for (int32_t i = 0; i < mFileTypeCount; ++i)
        if (SameNoCase(ext, mFileTypes[i].extension.CStr()))
            return true;
    return false;
}

int32_t cWidgetFileBrowser::FindPackageType(const char* name) const
{
    // Unlike with files, an empty type list matches nothing here: every folder is then an ordinary
    // one.
    if (mPackageTypeCount == 0 || !std::strchr(name, '.'))
        return -1;
    const char* ext = ExtensionOf(name);
    // The first matching type wins, and its index leads to the icon and extension in
    // mPackageTypes.
    for (int32_t i = 0; i < mPackageTypeCount; ++i)
        if (SameNoCase(ext, mPackageTypes[i].extension.CStr()))
            return i;
    return -1;
}

bool cWidgetFileBrowser::IsAcceptableName(const char* name)
{
    // Hidden names are refused because ListFolder would never show them.
    if (!name || *name == '\0' || IsHiddenName(name))
        return false;
    // Both separators are refused: either one would turn the name into a path, and JoinCurrent
    // rejects a backslash anyway.
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && IsValidUTF8(name);
}

void cWidgetFileBrowser::FolderDisplayName(const char* name, std::string& out)
{
    const char* dot = std::strrchr(name, '.');
    // Only the last extension goes: "a.b.c" becomes "a.b".
    out.assign(name, dot ? size_t(dot - name) : std::strlen(name));
}

int32_t cWidgetFileBrowser::GetEntryFlags(const cGenString& entryPath, const char* name) const
{
    // Other files are answered without asking the project.
    if (!SameNoCase(ExtensionOf(name), "wav"))
        return 0;
    return IsSampleInUseByProject(entryPath) ? kEntryInUse : 0;
}

void cWidgetFileBrowser::Refresh()
{
    const char* project = mHost->GetProjectFolder();
    // True only when the list shows the project folder itself, not one above or below it;
    // UpdateButtons then disables Load Copy.
    mInProject = project && *project && std::strcmp(mCurrentFolder.CStr(), project) == 0;
    mFolderProtection = mHost->GetFolderProtection(mCurrentFolder.CStr());
    mEntries.clear();
    if (mFiles)
        ListFolder(mFiles);
    // A scroller whose tapped row falls outside the new list reports the
    // last row as selected: no one tapped it, so nothing plays or is chosen.
    mListing = true;
    mScroller.SetRowCount(int32_t(mEntries.size()));
    mListing = false;
    mScrollBar->SetRange(0.0f, float(mEntries.size()));
    mScrollBar->ClampWindow();
    // Only a selection past the end is dropped. A smaller index survives but may now mean another
    // entry, so whoever changes the folder selects anew afterwards.
    if (mSelection >= int32_t(mEntries.size()))
        mSelection = -1;
}

// A hidden entry is never a row: another program's (a sync tool's marker
// folder) is not the user's to open or delete, and the program's own (a
// save at work, a temporary a killed run left until a later start sweeps
// it, the lock of a project open in a run) never the user's to choose.
void cWidgetFileBrowser::ListFolder(File::cFileSystem* files)
{
    File::cFileSystem::cFileIterator* iterator = files->NewIterator(mCurrentFolder);
    if (!iterator)
        return;
    // Two passes over the same iterator put all ordinary folders before the packages and files.
    // Within each pass the iterator's order is kept.
    for (bool found = iterator->First(); found; found = iterator->Next())
    {
        const char* name = iterator->GetName();
        if (!iterator->IsFolder() || FindPackageType(name) >= 0 || IsHiddenName(name) ||
            IsKeptFolderOfProject(mCurrentFolder, name))
            continue;
        cEntry entry;
        entry.name = name;
        FolderDisplayName(name, entry.displayName);
        entry.kind = kKindFolder;
        entry.icon = Sprite(BrowserSprite::kFolderIcon);
        mEntries.push_back(std::move(entry));
    }
    tPath entryPath;
    for (bool found = iterator->First(); found; found = iterator->Next())
    {
        const char* name = iterator->GetName();
        if (IsHiddenName(name))
            continue;
        if (iterator->IsFolder())
        {
            const int32_t type = FindPackageType(name);
            // One package can give several rows, so it is handled apart from the files.
            if (type >= 0)
                AddPackageRows(files, name, type);
            continue;
        }
        if (!PassesFileFilter(name))
            continue;
        cEntry entry;
        entry.name = name;
        entry.displayName = name;
        entry.kind = kKindFile;
        // A file whose path cannot be joined is still listed, but without flags. Its buttons are
        // limited later by DescribeSelection and Accept.
        entry.flags = JoinCurrent(name, entryPath) ? GetEntryFlags(entryPath, name) : 0;
        for (int32_t i = 0; i < mFileTypeCount; ++i)
            if (SameNoCase(ExtensionOf(name), mFileTypes[i].extension.CStr()))
            {
                entry.icon = mFileTypes[i].icon;
                break;
            }
        mEntries.push_back(std::move(entry));
    }
    // The iterator belongs to the caller of NewIterator.
    delete iterator;
}

void cWidgetFileBrowser::AddPackageRows(File::cFileSystem* files, const char* name, int32_t type)
{
    const cType& package = mPackageTypes[type];
    // The package's own row comes first. SelectByName takes the first match, so looking up the
    // name finds this row and not one of its saves.
    mEntries.push_back({name, name, kKindPackage, 0, package.icon, {}});
    // When saving, the older versions are no targets, so only the package itself is listed.
    if (mFlags & (kFlagSave | kFlagNameAtOnce))
        return;
    tPath folder, main;
    if (!JoinCurrent(name, folder))
        return;
    main = folder;
    if (!PathAppend(main, cGenString("Package.")))
        return;
    main.Append(package.extension);
    const int32_t length = main.Length();
    main.AppendCString(SuffixOf(eGeneration::kSaveBefore));
    // The length must have grown. If the suffix did not fit at all, the test would find the main
    // file and list a backup that is not there.
    if (main.Length() > length && files->Exists(main))
        mEntries.push_back({name, std::string(name) + " (bak)", kKindPackageBackup, 0, package.icon, {}});
    AddAutoSaveRows(name, folder, package.icon);
    // Their names alone: what they hold is read only for the row chosen.
    const cKeptVersions versions(folder);
    const std::vector<std::string> kept = versions.List();
    // The summary row appears only for two or more versions: three of them give one "(3 kept
    // versions)" row and then a row each, while a single version has just its own row.
    if (kept.size() > 1)
        mEntries.push_back({name,
                            std::string(name) + " (" + std::to_string(kept.size()) + " kept versions)",
                            kKindPackageKeptAll,
                            0,
                            package.icon,
                            {}});
    const std::vector<std::string> titles = versions.Titles(kept);
    // Titles and names are parallel lists. The version's name goes into the entry's autoSave
    // field, which holds the identity of whichever version a row stands for.
    for (size_t i = 0; i < kept.size(); ++i)
        mEntries.push_back({name, titles[i], kKindPackageKept, 0, package.icon, kept[i]});
    AddConflictRows(name, folder, package.icon);
}

// A row for each version a sync tool kept under its own names, the newest
// first, said by when its record was written.
void cWidgetFileBrowser::AddConflictRows(const char* name, const cGenString& folder, const cAtlasSprite* icon)
{
    const cConflictVersions conflicts(folder);
    const std::vector<cConflictVersions::sVersion> versions = conflicts.List();
    const std::vector<std::string> titles = conflicts.Titles(versions);
    // The key is stored instead of the version, and DescribeConflictVersion looks it up again when
    // the row is chosen.
    for (size_t i = 0; i < versions.size(); ++i)
        mEntries.push_back({name, titles[i], kKindPackageConflict, 0, icon, cConflictVersions::KeyOf(versions[i])});
}

// A row for each auto-save, the newest first; where there are several,
// each says when it was written, as a kept row says when its version was
// made.
void cWidgetFileBrowser::AddAutoSaveRows(const char* name, const cGenString& folder, const cAtlasSprite* icon)
{
    const std::vector<cAutoSave::sState> autoSaves = cAutoSave::StatesOf(folder);
    std::vector<std::string> written;
    // Collects the times in the order of the states, so that titles[i] belongs to autoSaves[i]
    // below.
    for (const cAutoSave::sState& autoSave : autoSaves)
        written.push_back(autoSave.written);
    const std::vector<std::string> titles = VersionTitles(name, "autosave", written);
    // A single auto-save of "song.prj" is titled "song.prj (autosave)"; only several need their
    // times to tell them apart.
    for (size_t i = 0; i < autoSaves.size(); ++i)
        mEntries.push_back({name, autoSaves.size() > 1 ? titles[i] : std::string(name) + " (autosave)",
                            kKindPackageAutosave, 0, icon, autoSaves[i].identity.CStr()});
}

const cWidgetFileBrowser::cEntry* cWidgetFileBrowser::GetSelectedEntry() const
{
    // The pointer goes into mEntries and is invalid after the next Refresh.
    return mSelection >= 0 && mSelection < int32_t(mEntries.size()) ? &mEntries[size_t(mSelection)] : nullptr;
}

void cWidgetFileBrowser::Select(int32_t index)
{
    const int32_t rows = int32_t(mEntries.size());
    // An index past the end selects the last row: 7 in a list of five gives 4. In an empty list
    // the result is -1, which means no selection.
    if (index >= rows)
        index = rows - 1;
    mSelection = index < 0 ? -1 : index;
    mInfoText1 = "";
    // The item protection must be settled before UpdateButtons runs, since Delete and Rename
    // depend on it.
    if (mSelection < 0)
        mItemProtection = 0;
    else
        DescribeSelection();
    UpdateButtons();
    ScrollToSelection();
}

void cWidgetFileBrowser::DescribeSelection()
{
    const cEntry& entry = mEntries[size_t(mSelection)];
    tPath entryPath;
    const bool addressable = JoinCurrent(entry.name.c_str(), entryPath);
    // An entry that cannot be addressed gets the read-only value 4. UpdateButtons then disables
    // Delete and Rename for it, whether it is a folder or not.
    mItemProtection = addressable ? mHost->GetFolderProtection(entryPath.CStr()) : 4;
    mInfoText2 = "";
    if (!addressable || !mFiles)
        return;
    if (entry.kind == kKindFile)
    {
        cGenString description;
        if (!mFiles->Describe(description, entryPath))
        {
            mInfoText1 = "Unknown size";
            return;
        }
        mInfoText1 = description;
        if (!SameNoCase(ExtensionOf(entry.name.c_str()), "wav"))
            return;
        tPath native;
        native = *mFiles->GetRootPath();
        if (!PathAppend(native, entryPath))
            return;
        cWavFile wav;
        if (wav.OpenRead(native.CStr()))
        {
            // The trailing space marks the WAV case: DrawRows sees it and joins the two parts
            // without a full stop. A WAV file that does not open keeps the general description
            // alone.
            mInfoText1.AppendChar(' ');
            wav.Describe(mInfoText2);
        }
        return;
    }
    if (entry.kind == kKindFolder)
        return;
    const int32_t type = FindPackageType(entry.name.c_str());
    if (type < 0)
        return;
    if (entry.kind == kKindPackageKeptAll)
    {
        DescribeKeptVersions(entryPath);
        return;
    }
    if (entry.kind == kKindPackageKept)
    {
        DescribeKeptVersion(entryPath, entry.autoSave);
        return;
    }
    if (entry.kind == kKindPackageConflict)
    {
        DescribeConflictVersion(entryPath, entry.autoSave);
        return;
    }
    if (entry.kind == kKindPackageAutosave)
    {
        DescribeAutoSave(entryPath, entry.autoSave, mPackageTypes[type].extension);
        return;
    }
    // Only the package's own row and its backup get this far, since the other kinds have returned
    // above.
    const eGeneration save = GenerationOfRow(entry.kind);
    const cKeptVersions::sVersion version = save == eGeneration::kSaveBefore
                                                ? cKeptVersions::SaveBefore(SaveDocumentNames())
                                                : cKeptVersions::LastSave(SaveDocumentNames());
    DescribeVersion(entryPath, mPackageTypes[type].extension, SuffixOf(save), cKeptVersions(entryPath).SizeOf(version));
}

// When the version was written, as its project file tells, and what it
// holds on the disk.
void cWidgetFileBrowser::DescribeVersion(const cGenString& folder, const cGenString& extension, const char* suffix,
                                         uint64_t bytes)
{
    tPath main = folder;
    // Names the project file of the version, such as "Package.prj" plus the suffix. If it cannot
    // be named or found, the row still tells the size.
    const bool named = PathAppend(main, cGenString("Package."));
    main.Append(extension);
    main.AppendCString(suffix);
    File::sFileStatus status;
    if (named && mFiles->Stat(main, &status))
        mInfoText1.Printf("%s, %s", FileTimeText(status.modifyTime).c_str(), BytesText(bytes).c_str());
    else
        mInfoText1 = BytesText(bytes).c_str();
}

// An auto-save's row says when it was written and what it holds, as the
// saves' rows do, and, where it does not read, why.
void cWidgetFileBrowser::DescribeAutoSave(const cGenString& package, const std::string& identity,
                                          const cGenString& extension)
{
    // The state is read again from the disk, because the auto-save may have gone since the list
    // was made. If so, the short reason takes the place of time and size.
    const cAutoSave::sState state = cAutoSave::StateOf(package, cGenString::ConstructView(identity.c_str()));
    const cAutoSave::sCheck check = cAutoSave::Check(package, state);
    if (!state.there)
    {
        mInfoText1 = check.brief;
        return;
    }
    tPath slot = package;
    // An empty slot name means that the auto-save lies directly in the package folder.
    if (!state.slot.empty() && !PathAppend(slot, cGenString::ConstructView(state.slot.c_str())))
        return;
    DescribeVersion(slot, extension, kAutoSaveSuffix,
                    cKeptVersions(package).SizeOf(cKeptVersions::AutoSave(SaveDocumentNames(), state.slot)));
    if (!check.reads)
        mInfoText2 = check.brief;
}

std::string cWidgetFileBrowser::BytesText(uint64_t bytes)
{
    constexpr uint64_t kKilobyte = 1024, kMegabyte = 1024 * 1024;
    // The limits are exclusive and the division drops the rest: 1024 bytes read "1024B", 1025 read
    // "1KB", and anything just over a megabyte reads "1MB".
    if (bytes > kMegabyte)
        return std::to_string(bytes / kMegabyte) + "MB";
    return bytes > kKilobyte ? std::to_string(bytes / kKilobyte) + "KB" : std::to_string(bytes) + "B";
}

// When the newest was made, how many, and what they take on the disk.
void cWidgetFileBrowser::DescribeKeptVersions(const cGenString& package)
{
    const cKeptVersions kept(package);
    const std::vector<std::string> names = kept.List();
    mInfoText1.Printf("%s, %zu kept versions, %s on the disk", VersionTimeOf(names.front()).c_str(), names.size(),
                      BytesText(kept.Size()).c_str());
}

// When the version it holds was made and what its folder holds, as a save's
// row says; and, where it does not read, why.
void cWidgetFileBrowser::DescribeKeptVersion(const cGenString& package, const std::string& name)
{
    const cKeptVersions kept(package);
    // The check is made only for the chosen row, so listing a package with many versions does not
    // read each of them.
    const cKeptVersions::sCheck check = kept.Check(name);
    mInfoText1.Printf("%s, %s", VersionTimeOf(name).c_str(), BytesText(kept.SizeOf({name})).c_str());
    if (!check.Reads())
        mInfoText2 = check.brief;
}

// When its record was written and what its files hold, as a save's row
// says; and, where it does not read, why.
void cWidgetFileBrowser::DescribeConflictVersion(const cGenString& package, const std::string& key)
{
    const cConflictVersions conflicts(package);
    cConflictVersions::sVersion version;
    // The key is resolved again at this point, as the sync tool may have removed the version since
    // the listing.
    if (!conflicts.Find(key, version))
    {
        mInfoText1 = "No longer there";
        return;
    }
    mInfoText1.Printf("%s, %s", FileTimeText(version.version.made).c_str(),
                      BytesText(conflicts.SizeOf(version)).c_str());
    cGenStringFixed<256> problem;
    cGenStringFixed<64> brief;
    if (!conflicts.Reads(version, problem, brief))
        mInfoText2 = brief;
}

void cWidgetFileBrowser::ScrollToSelection()
{
    if (mSelection < 0)
    {
        mScroller.SetPosition(0.0f, true);
        return;
    }
    const float first = mScroller.GetPosition();
    const float row = float(mSelection);
    // A row already wholly visible does not move the list.
    if (row >= first && row <= first + mVisibleRows - 1.0f)
        return;
    // Puts the row near the middle: row 10 with six visible rows gives position 7. The clamp keeps
    // the list from scrolling past either end.
    const float position = std::floor(row - mVisibleRows * 0.5f + 0.5f);
    mScroller.SetPosition(std::clamp(position, 0.0f, mScroller.GetMaximumPosition()), true);
}

bool cWidgetFileBrowser::SelectByName(const char* name)
{
    // Names are compared without regard to case, and the first match is taken. Without a match the
    // selection is cleared, so an old row cannot stay selected by accident.
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (SameNoCase(mEntries[i].name.c_str(), name))
        {
            Select(int32_t(i));
            return true;
        }
    Select(-1);
    return false;
}

// The open project's folder, or one holding it, keeps its name while the
// project is open: the project saves into it. A kept version is no part of
// what it saves into: its row deletes that version alone, the row of them
// all every one of them.
bool cWidgetFileBrowser::SelectedRowHoldsProject() const
{
    const cEntry* entry = GetSelectedEntry();
    const char* project = mHost->GetProjectFolder();
    tPath entryPath;
    if (!entry || entry->kind == kKindFile || entry->kind == kKindPackageKept || entry->kind == kKindPackageKeptAll ||
        entry->kind == kKindPackageConflict || !project || !*project || !JoinCurrent(entry->name.c_str(), entryPath))
        return false;
    const size_t length = size_t(entryPath.Length());
    // The separator test keeps a mere prefix from matching. For the project "User/Songs/a.prj" the
    // row "User/Songs" matches, as position 10 holds a separator, but "User/Song" does not, as
    // position 9 holds an "s".
    return std::strncmp(project, entryPath.CStr(), length) == 0 &&
           (project[length] == '\0' || IsPathSeparator(project[length]));
}

void cWidgetFileBrowser::UpdateButtons()
{
    // Works out every button from the flags, the protection bits and the selected row, so it must
    // run after any of these changes. In the folder's bits, 4 means read-only and 1 allows New
    // Folder.
    const cEntry* entry = GetSelectedEntry();
    const bool readOnlyFolder = (mFolderProtection & 4) != 0;
    mButtons[kButtonUp]->SetEnabled(mDepth > mRootDepth);
    mButtons[kButtonSaveAs]->SetVisible((mFlags & kFlagSave) != 0);
    mButtons[kButtonSaveAs]->SetEnabled(!readOnlyFolder);
    mButtons[kButtonNewFolder]->SetEnabled((mFolderProtection & 1) != 0);
    mButtons[kButtonLoadCopy]->SetVisible((mFlags & kFlagLoadCopy) != 0);
    mButtons[kButtonLoadCopy]->SetEnabled(entry && entry->kind != kKindFolder && !mInProject);
    // The row of every kept version at once opens none of them.
    mButtons[kButtonAccept]->SetEnabled(entry && entry->kind != kKindPackageKeptAll &&
                                        (!(mFlags & kFlagSave) || !readOnlyFolder));
    bool canDelete = false, canRename = false;
    // A folder needs bit 2 in its own protection to be deleted or renamed, while a file or package
    // only must not have bit 4.
    if (entry && entry->kind == kKindFolder)
        canDelete = canRename = !readOnlyFolder && (mItemProtection & 2) != 0;
    else if (entry)
    {
        canDelete = (mItemProtection & 4) == 0;
        // A row of one save of a package is no name of its own to change.
        canRename = canDelete && entry->kind != kKindPackageKeptAll &&
                    GenerationOfRow(entry->kind) == eGeneration::kLastSave;
    }
    const bool holdsProject = SelectedRowHoldsProject();
    mButtons[kButtonDelete]->SetEnabled(canDelete && !holdsProject);
    mButtons[kButtonRename]->SetEnabled(canRename && !holdsProject);
    const bool conflict = entry && entry->kind == kKindPackageConflict;
    mButtons[kButtonRename]->SetVisible(!conflict);
    // Keep Aside takes the place of Rename, at the same position, for a conflict version. One of
    // the two is visible at any time.
    mButtons[kButtonKeepAside]->SetVisible(conflict);
    mButtons[kButtonKeepAside]->SetEnabled(conflict && canDelete);
    const char* label = entry && entry->kind == kKindFolder ? "Open" : actionLabel.CStr();
    // The button's layout is marked for renewal only when its label really changes.
    if (std::strcmp(mButtons[kButtonAccept]->GetName(), label) != 0)
    {
        mButtons[kButtonAccept]->SetName(label);
        mButtons[kButtonAccept]->ModifyFlags(kWidgetLayoutDirty, 0, false);
    }
}

void cWidgetFileBrowser::OnRowSelected(cScrollHelper*, int32_t row)
{
    // Reports that come from Refresh changing the row count are ignored here.
    if (!mListing)
        OnRowTapped(row);
}

void cWidgetFileBrowser::OnRowTapped(int32_t row)
{
    if (row < 0 || row >= int32_t(mEntries.size()))
        return;
    // Runs on every tap, before the selection changes, so tapping a selected file again also gets
    // here.
    Audition(row);
    if (row != mSelection)
    {
        Select(row);
        return;
    }
    // A second tap on the selected row opens it only if it is a folder. Files and packages wait
    // for the accept button.
    if (mEntries[size_t(row)].kind != kKindFolder)
        return;
    StopAudition();
    const std::string name = mEntries[size_t(row)].name;
    EnterFolder(name.c_str());
}

void cWidgetFileBrowser::Accept()
{
    const cEntry* entry = GetSelectedEntry();
    // The row of every kept version at once is no version to open.
    if (!entry || entry->kind == kKindPackageKeptAll)
        return;
    if (entry->kind == kKindFolder)
    {
        // Copied because EnterFolder rebuilds mEntries, which destroys the entry's own string.
        const std::string name = entry->name;
        StopAudition();
        EnterFolder(name.c_str());
        return;
    }
    tPath chosen;
    if (!JoinCurrent(entry->name.c_str(), chosen))
        return;
    // The path names only the package, so these two fields tell the caller which of its saves was
    // chosen.
    generation = GenerationOfRow(entry->kind);
    autoSave.AssignCStr(entry->autoSave.c_str());
    // A question is needed when a save would hit an existing entry of the requested type other
    // than the one it started from.
    if ((mFlags & kFlagSave) && SameNoCase(ExtensionOf(chosen.CStr()), extension.CStr()) &&
        !SameNoCase(chosen.CStr(), mPreselectedPath.CStr()))
    {
        cGenStringFixed<cWidgetAlert::kLineCapacity> line;
        if (mFlags & kFlagNoOverwrite)
        {
            // Nothing is left waiting here, so closing this alert just returns to the list.
            mPendingAction = kActionNone;
            line.Printf("A %s with the name '%s' already exists.", (mFlags & kFlagFolder) ? "folder" : "file",
                        entry->displayName.c_str());
            ShowAlert(0x400, GetName(), line.CStr(), "Please choose a different name.", false);
            return;
        }
        // Checked before path is set, so a refusal leaves the request without an answer.
        if (RefuseOverwriteIfOpenElsewhere(chosen))
            return;
        // The question's OK completes with the row, as a typed name's does.
        path = chosen;
        mPendingAction = kActionSaveName;
        line.Printf("'%s'?", entry->displayName.c_str());
        ShowAlert(0x700, GetName(), "Do you want to overwrite", line.CStr(), true);
        return;
    }
    path = chosen;
    Finish();
    Complete(1);
}

void cWidgetFileBrowser::Finish()
{
    // Ends the request and closes the page. It runs before Complete, because a completion may show
    // the browser again and a later Close would shut that new request.
    StopAudition();
    mPendingAction = kActionNone;
    Close();
}

void cWidgetFileBrowser::Complete(int32_t result) { mCompletion.Invoke(result, this); }

void cWidgetFileBrowser::Cancel()
{
    Finish();
    // Cleared before the completion runs, so a cancelled request carries no path.
    path = "";
    Complete(0);
}

intptr_t cWidgetFileBrowser::OnBack()
{
    Cancel();
    return 0;
}

void cWidgetFileBrowser::BuildTitle(cGenString& out) const
{
    // For the name "Upload file", the folder "Mixdowns" and the row "a.wav" this gives "Upload
    // file : Mixdowns/a.wav". A selected folder gets a slash at its end.
    out.AssignCStr(GetName());
    out.AppendCString(" : ");
    if (!mDisplayFolder.IsEmpty())
    {
        out.Append(mDisplayFolder);
        out.AppendChar('/');
    }
    if (const cEntry* entry = GetSelectedEntry())
    {
        out.AppendCString(entry->displayName.c_str());
        if (entry->kind == kKindFolder)
            out.AppendChar('/');
    }
}

void cWidgetFileBrowser::OnLayout()
{
    cWidgetDialogueDropDown::OnLayout();
    const cButtonSkin skin = cButtonSkin::FromStyle(kButtonStyle);
    const float W = skin.size->width, H = skin.size->height;
    const cRect& rect = GetRect();
    const float height = rect.yMax - rect.yMin;
    // Distance between stacked buttons. For buttons 40 high in a page of 400 the first term is 69
    // and the limit of 1.4 heights gives 56; in a page of 300 the first term is 49 and wins, so
    // the stack closes up.
    const float pitch = std::min(std::round((height - 16.0f - 6.0f * H) / 5.0f) + H, std::round(1.4f * H));
    // Leaves room for the button column on the right and for one row of buttons below.
    mListRect = {rect.xMin + 10.0f, rect.yMin + 16.0f, rect.xMax - (W + 8.0f) - 24.0f, rect.yMax - 8.0f - pitch};
    const float listHeight = mListRect.yMax - mListRect.yMin;
    // A list 300 pixels high would hold five rows of 60, so the minimum of six applies and each
    // row becomes 298 / 6, about 49.7 pixels high.
    mVisibleRows = std::max(listHeight * kRowsPerPixel, kMinimumVisibleRows);
    mRowHeight = (listHeight - 2.0f) / mVisibleRows;
    const float barLeft = mListRect.xMax;
    mScrollBar->SetAnchors(kPlacedInParent, barLeft - rect.xMin, mListRect.yMin - rect.yMin, 10.0f, listHeight);
    mScroller.area = {mListRect.xMin, mListRect.yMin + 1.0f, mListRect.xMax, mListRect.yMax - 1.0f};
    mScroller.visibleRows = mVisibleRows;
    const float bottomRow = rect.yMax - 8.0f - H;
    // Anchors count from the page's corner, so the screen positions used here are made relative
    // first. Rounding keeps the buttons on whole pixels.
    auto place = [&](int32_t id, float x, float y, float width) {
        mButtons[id]->SetAnchors(kPlacedInParent, std::round(x - rect.xMin), std::round(y - rect.yMin), width, H);
        mButtons[id]->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
    };
    place(kButtonNewFolder, mListRect.xMin, bottomRow, W);
    place(kButtonDelete, mListRect.xMin + W + 8.0f, bottomRow, W);
    const float upWidth = cButtonSkin::FromStyle(kUpButtonStyle).size->width;
    // The right edge of Up lines up with that of the scroll bar, which is 10 pixels wide.
    place(kButtonUp, barLeft + 10.0f - upWidth, bottomRow, upWidth);
    const float column = rect.xMax - 7.0f - W;
    place(kButtonAccept, column, bottomRow, W);
    place(kButtonSaveAs, column, bottomRow - pitch, W);
    // Save As and Load Copy share one place and are shown by different flags, so a request should
    // set only one of kFlagSave and kFlagLoadCopy.
    place(kButtonLoadCopy, column, bottomRow - pitch, W);
    place(kButtonAudition, column, bottomRow - 2.0f * pitch, W);
    place(kButtonRename, column, bottomRow - 3.0f * pitch, W);
    place(kButtonKeepAside, column, bottomRow - 3.0f * pitch, W);
    place(kButtonOpenFolder, column, mListRect.yMin, W);
    mScrollBar->ModifyFlags(kWidgetRectAndLayoutDirty, 0, true);
}

bool cWidgetFileBrowser::Draw(cDrawList& list)
{
    cWidgetDialogueDropDown::Draw(list);
    // The scroller is moved on before its position is read, so rows and scroll bar show the same
    // moment.
    mScroller.Update();
    const float position = mScroller.GetPosition();
    mScrollBar->SetWindow(position, position + mVisibleRows);
    const int32_t rows = int32_t(mEntries.size());
    const int32_t first = int32_t(position);
    // One row more than fits may be included, because the first is often cut off: at position 2.5
    // with 6.2 visible rows, rows 2 to 9 are offered. In an empty list the last index is -1 and
    // nothing is drawn.
    const int32_t last = std::min(first + int32_t(std::ceil(mVisibleRows)), rows - 1);
    const cFontHandle& name = mNameFont;
    const cFontHandle& info = mInfoFont;
    DrawRows(list, first, last, position, name, info);
    DrawListFrame(list);
    if (cStatusBarHost* bar = GetStatusBarHost())
    {
        cGenStringFixed<kPathCapacity * 2> title;
        BuildTitle(title);
        bar->SetTitleText(title.CStr());
    }
    return false;
}

void cWidgetFileBrowser::DrawRows(cDrawList& list, int32_t first, int32_t last, float position, const cFontHandle& name,
                                  const cFontHandle& info)
{
    // The first row can start above the list, and the clip cuts it off there.
    cScopedClipRect clip(list, mListRect);
    cTextBatch& text = list.GetTextBatch();
    for (int32_t r = first; r <= last; ++r)
    {
        const cEntry& entry = mEntries[size_t(r)];
        // The fraction of the position shifts all rows: with rows 50 high and position 2.5, row 3
        // starts 25 pixels below the inner top edge.
        const float top = mListRect.yMin + 1.0f + (float(r) - position) * mRowHeight;
        // The clip would hide a row that starts below the list.
        if (top >= mListRect.yMax)
            break;
        const cRect row = {mListRect.xMin, top, mListRect.xMax, top + mRowHeight};
        const float centre = top + mRowHeight * 0.5f;
        // The stripe colour goes by the row's number, not its place on the screen, so stripes move
        // along with their rows.
        if (r == mSelection)
            DrawSprite(list, Sprite(BrowserSprite::kSelection), row, 0xffffffffu);
        else
            DrawSprite(list, Sprite(kTex8888SolidFill), row, (r & 1) ? kOddRowColour : kEvenRowColour);
        if (entry.icon)
            DrawSprite(list, entry.icon, SpriteRectAt(entry.icon, row.xMin + kIconOffset, centre), 0xffffffffu);
        if (entry.flags & kEntryInUse)
        {
            const cAtlasSprite* badge = Sprite(BrowserSprite::kInUseBadge);
            DrawSprite(list, badge, SpriteRectAt(badge, row.xMin + 18.0f, centre + 4.0f), 0xffffffffu);
        }
        const cRect nameRect = {row.xMin + kNameOffset, top, row.xMax - 4.0f, top + mRowHeight};
        // Only the selected row is split into two lines, and only if there is something to tell
        // about it.
        const bool withInfo = r == mSelection && !(mInfoText1.IsEmpty() && mInfoText2.IsEmpty());
        if (!withInfo)
        {
            text.DrawTextInRect(nameRect, name, list.depth, kNameColour, kTextAlignCentreY | kTextShortenMiddle,
                                entry.displayName.c_str());
            continue;
        }
        const cRect upper = {nameRect.xMin, top, nameRect.xMax, centre - 2.0f};
        text.DrawTextInRect(upper, name, list.depth, kSelectedNameColour, kTextAlignBottom | kTextShortenMiddle,
                            entry.displayName.c_str());
        cGenStringFixed<128> details;
        details = mInfoText1;
        // Two parts said apart: a version's date and size, then why it does
        // not read (a WAV file's first part ends in its own space).
        if (!mInfoText1.IsEmpty() && !mInfoText2.IsEmpty() && mInfoText1.CharAt(mInfoText1.Length() - 1) != ' ')
            details.AppendCString(". ");
        details.Append(mInfoText2);
        const cRect lower = {nameRect.xMin, centre + 5.0f, nameRect.xMax, row.yMax};
        text.DrawTextInRect(lower, info, list.depth, kNameColour, kTextAlignTop | kTextShortenEnd, details.CStr());
    }
}

// One pixel outside the list and its scroll bar.
void cWidgetFileBrowser::DrawListFrame(cDrawList& list)
{
    const cAtlasSprite* solid = Sprite(kTex8888SolidFill);
    const float x0 = mListRect.xMin - 1.0f, y0 = mListRect.yMin - 1.0f;
    // The right edge takes in the 10 pixels of the scroll bar and one more for the line.
    const float x1 = mListRect.xMax + 11.0f, y1 = mListRect.yMax + 1.0f;
    DrawSprite(list, solid, {x0, y0, x1, y0 + 1.0f}, kFrameColour);
    DrawSprite(list, solid, {x0, y1 - 1.0f, x1, y1}, kFrameColour);
    DrawSprite(list, solid, {x0, y0, x0 + 1.0f, y1}, kFrameColour);
    DrawSprite(list, solid, {x1 - 1.0f, y0, x1, y1}, kFrameColour);
}

void cWidgetFileBrowser::CancelInput() { mScroller.Cancel(); }

bool cWidgetFileBrowser::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!HasFlags(kWidgetShown))
        return false;
    // Buttons and the scroll bar get a touch first; only what they leave can scroll or tap the
    // list.
    if (OfferTouchToChildren(type, touch, captor))
        return true;
    return mScroller.HandleTouch(type, touch, captor);
}

bool cWidgetFileBrowser::HandleKey(const cKeyEvent*) { return false; }

intptr_t cWidgetFileBrowser::OnScrollBarMoved(float start, cWidgetScrollBar*)
{
    // The bar's range runs to the full row count, so the start is clamped to the last position the
    // scroller allows.
    mScroller.SetPosition(std::clamp(start, 0.0f, mScroller.GetMaximumPosition()), true);
    return 0;
}
