#include "base/RootPaths.h"

#include "base/DiskFiles.h"
#include "base/PathUtils.h"
#include "base/PrivateFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using tRoot = cGenStringFixed<260>;

tRoot ReadProgramFolder()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    tRoot folder;
    if (length <= 0)
        return folder;
    buffer[length] = 0;
    folder.AssignCStr(buffer);
    const int slash = folder.FindLastChar('/');
    if (slash >= 0)
        folder.Truncate(slash);
    return folder;
}

tRoot BesideProgram(const char* name)
{
    tRoot path(GetProgramFolderPath());
    PathAppend(path, name);
    return path;
}

// XDG_DATA_HOME, else ~/.local/share; "" when neither is known.
std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    return "";
}

// The first root no folder could hold, and where it belongs.
std::string sUnusableLeaf, sUnusableWanted;
// Where the documents folder should have been and why it is not, while it is
// elsewhere instead.
std::string sDocumentsWanted, sDocumentsFallbackReason;
bool sDocumentsFellBack = false;
bool sDocumentsInSession = false;

bool IsDocuments(const char* leaf) { return std::strcmp(leaf, "Documents") == 0; }

// What the user cannot do without the root.
const char* LossWithout(const char* leaf)
{
    return IsDocuments(leaf) ? "projects and settings cannot be saved"
                             : "sample edits cannot be undone, effects cannot be rendered into samples and songs "
                               "cannot be exported as MIDI files";
}

// The system's folder for this user's session files, "" when none is set.
const char* RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? runtime : "";
}

const char* SharedTempFolder()
{
    const char* temp = std::getenv("TMPDIR");
    return temp && temp[0] == '/' ? temp : "/tmp";
}

void NoteDocumentsFallback(const std::string& home, const std::string& reason, bool session)
{
    sDocumentsFellBack = true;
    sDocumentsInSession = session;
    sDocumentsWanted = home.empty() ? "" : home + "/Quilwright/Documents";
    sDocumentsFallbackReason = reason;
}

// The root of a data mount; a fallback is said on standard error, and what
// cannot be done without a writable folder at all is kept for the program to
// show.
tRoot DataRoot(const char* leaf)
{
    tRoot path;
    std::string reason;
    const std::string home = DataHome();
    eDataFolder where = BuildDataFolderPath(home.c_str(), GetProgramFolderPath(), leaf, path, reason);
    if (where == eDataFolder::kNone)
    {
        tRoot session;
        where = BuildSessionDataFolder(RuntimeFolder(), SharedTempFolder(), leaf, session, reason);
        if (where == eDataFolder::kSession)
            path.Assign(session);
    }
    switch (where)
    {
    case eDataFolder::kDataHome:
        break;
    case eDataFolder::kBesideProgram:
    case eDataFolder::kSession:
        std::fprintf(stderr, "Quilwright: using %s for the %s folder: %s\n", path.CStr(), leaf, reason.c_str());
        if (IsDocuments(leaf))
            NoteDocumentsFallback(home, reason, where == eDataFolder::kSession);
        break;
    case eDataFolder::kNone:
        std::fprintf(stderr, "Quilwright: no folder can hold the %s folder, so %s: %s\n", leaf, LossWithout(leaf),
                     reason.c_str());
        if (sUnusableLeaf.empty() || IsDocuments(leaf))
        {
            sUnusableLeaf = leaf;
            sUnusableWanted = home.empty() ? reason : home + "/Quilwright/" + leaf;
        }
        break;
    }
    return path;
}

// Makes a folder that the program can write into; the system's reason when
// it cannot.
bool EnsureWritableFolder(const char* path, std::string& why)
{
    if (EnsureFolderExists(path) && ::access(path, W_OK) == 0)
        return true;
    why = std::strerror(errno);
    return false;
}

constexpr size_t kMaxPath = 259;

void AppendLevel(std::string& path, const char* level)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    path += level;
}

// The levels below the open folder at path, each this user's alone, the last
// one writable; the folder is closed. path becomes the root's.
bool OpenPrivateLevels(int fd, std::string& path, std::initializer_list<const char*> levels, std::string& why)
{
    for (const char* level : levels)
    {
        const int next = fd >= 0 ? OpenPrivateFolderAt(fd, level, why) : -1;
        if (fd >= 0)
            ::close(fd);
        fd = next;
        AppendLevel(path, level);
    }
    if (fd < 0)
        return false;
    const bool writable = ::faccessat(fd, ".", W_OK, 0) == 0;
    if (!writable)
        why = std::strerror(errno);
    ::close(fd);
    if (writable && path.size() > kMaxPath)
        why = "the path would be longer than 259 bytes";
    return writable && path.size() <= kMaxPath;
}

// A root the program falls back to, base/levels: another user's hand in it
// (a folder of theirs, one they can write into, a link) refuses it, as its
// links could send a save anywhere. out names it as asked for until it is
// found usable, and by its resolved path then.
bool BuildPrivateRoot(const char* base, std::initializer_list<const char*> levels, tRoot& out, std::string& why)
{
    out.AssignCStr(base);
    for (const char* level : levels)
        PathAppend(out, level);
    std::string path;
    const int fd = OpenSteadyFolder(base, path, why);
    if (!OpenPrivateLevels(fd, path, levels, why))
        return false;
    out.AssignCStr(path.c_str());
    return true;
}

// The same in a folder every user writes into: the first level is this
// user's own name there, or a name of ours no one could take in advance,
// the one an earlier start used; passedOver names folders of the user's
// there that could not be used.
bool BuildSharedRoot(const char* shared, const std::string& own, const char* leaf, tRoot& out, std::string& passedOver,
                     std::string& why)
{
    out.AssignCStr(shared);
    PathAppend(out, own.c_str());
    std::string path, name;
    const int folder = OpenSteadyFolder(shared, path, why);
    const int fd = folder >= 0 ? OpenPrivateFolderIn(folder, path, own, name, passedOver, why) : -1;
    if (folder >= 0)
        ::close(folder);
    if (fd < 0)
        return false;
    AppendLevel(path, name.c_str());
    out.AssignCStr(path.c_str());
    PathAppend(out, leaf);
    if (!OpenPrivateLevels(fd, path, {leaf}, why))
        return false;
    out.AssignCStr(path.c_str());
    return true;
}

// The data home's root for the leaf; why it cannot be used when it cannot.
bool BuildUnderDataHome(const char* dataHome, const char* leaf, tRoot& path, std::string& why)
{
    if (dataHome[0] != '/')
    {
        why = dataHome[0] ? "the data home is not an absolute path" : "no data home is known";
        return false;
    }
    path.AssignCStr(dataHome);
    if (std::strlen(dataHome) + std::strlen("/Quilwright/") + std::strlen(leaf) > kMaxPath)
    {
        why = "the path would be longer than 259 bytes";
        return false;
    }
    if (!CreateFolderTree(dataHome))
    {
        struct stat status;
        why = std::strerror(::stat(dataHome, &status) == 0 && !S_ISDIR(status.st_mode) ? ENOTDIR : errno);
        return false;
    }
    return PathAppend(path, "Quilwright") && EnsureWritableFolder(path.CStr(), why) && PathAppend(path, leaf) &&
           EnsureWritableFolder(path.CStr(), why);
}
} // namespace

bool EnsureFolderExists(const char* path)
{
    if (::mkdir(path, 0777) == 0)
        return true;
    struct stat status;
    return errno == EEXIST && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

eDataFolder BuildDataFolderPath(const char* dataHome, const char* programFolder, const char* leaf, cGenString& out,
                                std::string& reason)
{
    tRoot path;
    std::string why;
    eDataFolder where = eDataFolder::kDataHome;
    if (!BuildUnderDataHome(dataHome, leaf, path, why))
    {
        reason = std::string(dataHome[0] ? dataHome : "the data home") + " cannot be used (" + why + ")";
        where = BuildPrivateRoot(programFolder, {leaf}, path, why) ? eDataFolder::kBesideProgram : eDataFolder::kNone;
        if (where == eDataFolder::kNone)
            reason += ", nor " + std::string(path.CStr()) + " (" + why + ")";
    }
    PathToForwardSlashes(path);
    path.RemoveTrailingSeparator();
    out.Assign(path);
    return where;
}

eDataFolder BuildSessionDataFolder(const char* runtimeFolder, const char* sharedTemp, const char* leaf, cGenString& out,
                                   std::string& reason)
{
    tRoot path;
    std::string why;
    if (runtimeFolder[0] == '/')
    {
        if (BuildPrivateRoot(runtimeFolder, {"Quilwright", leaf}, path, why))
        {
            out.Assign(path);
            return eDataFolder::kSession;
        }
        reason += ", nor " + std::string(path.CStr()) + " (" + why + ")";
    }
    const std::string own = "Quilwright-" + std::to_string(::getuid());
    std::string passedOver;
    const bool built = BuildSharedRoot(sharedTemp, own, leaf, path, passedOver, why);
    out.Assign(path);
    if (!built)
        reason += ", nor " + std::string(path.CStr()) + " (" + why + ")";
    if (!passedOver.empty())
        reason += "; not used, though it may hold earlier work: " + passedOver;
    return built ? eDataFolder::kSession : eDataFolder::kNone;
}

bool GetUnusableDataFolder(std::string& wanted, std::string& leaf)
{
    GetDocumentsFolderPath();
    GetTempFolderPath();
    wanted = sUnusableWanted;
    leaf = sUnusableLeaf;
    return !leaf.empty();
}

bool GetDocumentsFolderFallback(std::string& wanted, std::string& reason, bool& temporary)
{
    GetDocumentsFolderPath();
    wanted = sDocumentsWanted;
    reason = sDocumentsFallbackReason;
    temporary = sDocumentsInSession;
    return sDocumentsFellBack;
}

const char* GetProgramFolderPath()
{
    static const tRoot folder = ReadProgramFolder();
    return folder.CStr();
}

std::string ShownDocumentPath(const std::string& path)
{
    const size_t first = path.find_first_not_of('/');
    const size_t last = path.find_last_not_of('/');
    if (first == std::string::npos)
        return GetDocumentsFolderPath();
    std::string shown = path.substr(first, last + 1 - first);
    constexpr size_t kUserPrefix = 5;
    if (shown.size() > kUserPrefix && strncasecmp(shown.c_str(), "User/", kUserPrefix) == 0)
        shown.erase(0, shown.find_first_not_of('/', kUserPrefix));
    return shown;
}

const char* GetResourceFolderPath()
{
    static const tRoot path = BesideProgram("Resource");
    return path.CStr();
}

const char* GetAssetsFolderPath()
{
    static const tRoot path = BesideProgram("Resource/Assets");
    return path.CStr();
}

const char* GetCodeFolderPath()
{
    static const tRoot path = BesideProgram("code");
    return path.CStr();
}

const char* GetDocumentsFolderPath()
{
    static const tRoot path = DataRoot("Documents");
    return path.CStr();
}

const char* GetTempFolderPath()
{
    static const tRoot path = DataRoot("Temp");
    return path.CStr();
}
