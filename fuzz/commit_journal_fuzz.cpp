// Feeds arbitrary bytes as a folder's commit journal and lets the folder's
// interrupted commit be finished, as a load or a start does. The folder
// holds files, their backups and temporaries of both namings, a temporary
// that is a folder, a folder where a backup would go, a folder with a file
// in it and a link out of the folder. A model of its own reads the journal
// by the rules a journal must keep and replays it on a picture of the folder;
// the folder as the commit left it must be the model's picture: a foreign
// journal changes nothing, one of ours changes only what its steps name,
// the folder itself survives and nothing outside it changes. Seed it with
// fuzz/seeds/commit_journal and the dictionary fuzz/commit_journal.dict.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <zlib.h>

#include "FuzzScratch.h"
#include "base/CommitGroup.h"
#include "base/DeletableRoots.h"

namespace
{
namespace fs = std::filesystem;

constexpr size_t kMaxJournalBytes = 65536;
constexpr size_t kMaxNameBytes = 255;

// One entry of a folder's picture: a file and its bytes, a link and where it
// points, or a folder and what it holds.
struct cEntry
{
    enum eKind
    {
        kFile,
        kLink,
        kFolder,
    } kind;
    std::string content;
    bool operator==(const cEntry& other) const { return kind == other.kind && content == other.content; }
};
using tPicture = std::map<std::string, cEntry>;

void Fail(const char* what)
{
    std::fprintf(stderr, "commit journal fuzz: %s\n", what);
    std::abort();
}

// A scratch folder of this run, in memory where the machine offers it: every
// input is laid out on disk.
const fs::path& Root()
{
    static const cFuzzScratch scratch("commit-journal-fuzz", true);
    static const fs::path root = [] {
        ClearDeletableRoots();
        AddDeletableRoot(scratch.Path().c_str());
        return fs::path(scratch.Path());
    }();
    return root;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        Fail("the scratch folder cannot be written");
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below the folder, by its path from there.
void Picture(const fs::path& folder, const std::string& prefix, tPicture& picture)
{
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = prefix + entry.path().filename().string();
        if (entry.is_symlink())
            picture[name] = {cEntry::kLink, fs::read_symlink(entry.path()).string()};
        else if (entry.is_directory())
        {
            picture[name] = {cEntry::kFolder, ""};
            Picture(entry.path(), name + "/", picture);
        }
        else
            picture[name] = {cEntry::kFile, ReadFile(entry.path())};
    }
}

tPicture PictureOf(const fs::path& folder)
{
    tPicture picture;
    Picture(folder, "", picture);
    return picture;
}

// The journal's folder and what lies beside it, made anew for each input.
void Lay(const std::string& journal)
{
    std::error_code ignored;
    fs::remove_all(Root() / "folder", ignored);
    fs::remove_all(Root() / "outside", ignored);
    const fs::path folder = Root() / "folder", outside = Root() / "outside";
    fs::create_directories(folder / "D");
    fs::create_directories(folder / ".B.quil-bbbbbbbb.tmp");
    fs::create_directories(folder / "C.bak");
    fs::create_directories(outside);
    const std::pair<const char*, const char*> files[] = {
        {"A", "old A"},
        {".A.quil-aaaaaaaa.tmp", "new A"},
        {"A.a1b2c3d4.tmp", "new A, named as an earlier version did"},
        {"A.bak", "older A"},
        {"B", "old B"},
        {".B.quil-bbbbbbbb.tmp/inner", "inside a temporary folder"},
        {"C", "old C"},
        {".C.quil-cccccccc.tmp", "new C"},
        {"D/inner", "inside a folder"},
        {".D.quil-dddddddd.tmp", "new D"},
        {".E.quil-eeeeeeee.tmp", "new E"},
        {".L.quil-llllllll.tmp", "new L"},
    };
    for (const auto& [name, bytes] : files)
        WriteFile(folder / name, bytes);
    WriteFile(outside / "victim", "outside");
    WriteFile(outside / ".victim.quil-vvvvvvvv.tmp", "outside, named as a temporary");
    fs::create_symlink("../outside/victim", folder / "L");
    WriteFile(folder / kCommitJournalName, journal);
}

// ------------------------------------------------------------- the model
// The journal's rules written again, apart from the reader's: a check that
// called the reader's own would share its faults.

bool IsPlainName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/')
            return false;
    return true;
}

bool AreLettersAndDigits(const std::string& text)
{
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// ".<target>.quil-<8>.tmp" or "<target>.<8>.tmp".
bool IsTemporaryFor(const std::string& temp, const std::string& target)
{
    if (!IsPlainName(temp))
        return false;
    const std::string hidden = "." + target + ".quil-";
    if (temp.size() == hidden.size() + 12 && temp.compare(0, hidden.size(), hidden) == 0 &&
        AreLettersAndDigits(temp.substr(hidden.size(), 8)) && temp.compare(temp.size() - 4, 4, ".tmp") == 0)
        return true;
    const std::string earlier = target + ".";
    return temp.size() == earlier.size() + 12 && temp.compare(0, earlier.size(), earlier) == 0 &&
           AreLettersAndDigits(temp.substr(earlier.size(), 8)) && temp.compare(temp.size() - 4, 4, ".tmp") == 0;
}

// A delete names the bytes its file held when it was asked for ("D",
// name, size, CRC-32 in eight lowercase hex digits); an earlier version's
// named none.
struct cStep
{
    bool remove;
    bool dropBackup;
    std::string temp, target;
    bool recorded = false;
    uint64_t size = 0;
    uint32_t checksum = 0;
};

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

bool IsSize(const std::string& text)
{
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
}

bool IsChecksum(const std::string& text)
{
    return text.size() == 8 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The steps of a journal of ours; false for anything else.
bool ReadSteps(const std::string& text, std::vector<cStep>& steps)
{
    if (text.size() > kMaxJournalBytes || text.empty() || text.back() != '\n')
        return false;
    std::vector<std::string> lines = Split(text.substr(0, text.size() - 1), '\n');
    if (lines.front() != "commit journal 1")
        return false;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        if (fields.size() == 2 && fields[0] == "D" && IsPlainName(fields[1]))
            steps.push_back({true, false, "", fields[1]});
        else if (fields.size() == 4 && fields[0] == "D" && IsPlainName(fields[1]) && IsSize(fields[2]) &&
                 IsChecksum(fields[3]))
            steps.push_back({true, false, "", fields[1], true, std::stoull(fields[2]),
                             uint32_t(std::stoul(fields[3], nullptr, 16))});
        else if (fields.size() == 4 && fields[0] == "C" && (fields[1] == "0" || fields[1] == "1") &&
                 IsPlainName(fields[3]) && IsTemporaryFor(fields[2], fields[3]))
            steps.push_back({false, fields[1] == "1", fields[2], fields[3]});
        else
            return false;
    }
    return true;
}

bool IsFolderIn(const tPicture& picture, const std::string& name)
{
    const auto found = picture.find(name);
    return found != picture.end() && found->second.kind == cEntry::kFolder;
}

// What a commit of ours can have left: a delete names no folder, a temporary
// still there is a file, and neither its target nor a backup it keeps is a
// folder.
bool StepsFit(const tPicture& picture, const std::vector<cStep>& steps)
{
    for (const cStep& step : steps)
    {
        if (step.remove)
        {
            if (IsFolderIn(picture, step.target))
                return false;
            continue;
        }
        const auto temp = picture.find(step.temp);
        if (temp != picture.end() && (temp->second.kind != cEntry::kFile || IsFolderIn(picture, step.target) ||
                                      (!step.dropBackup && IsFolderIn(picture, step.target + ".bak"))))
            return false;
    }
    return true;
}

void RemoveUnlessFolder(tPicture& picture, const std::string& name)
{
    const auto found = picture.find(name);
    if (found != picture.end() && found->second.kind != cEntry::kFolder)
        picture.erase(found);
}

// A delete's file holds the bytes it recorded: read as a file, through a
// link where it is one.
bool HoldsRecorded(const fs::path& folder, const cStep& step)
{
    std::error_code error;
    if (!step.recorded || !fs::is_regular_file(folder / step.target, error))
        return false;
    const std::string bytes = ReadFile(folder / step.target);
    const uLong checksum =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
    return bytes.size() == step.size && checksum == step.checksum;
}

// The deletes are one act's: they go only where every file named is gone
// already or holds the bytes recorded with it; else none goes.
bool DeletesGo(const fs::path& folder, const tPicture& picture, const std::vector<cStep>& steps)
{
    for (const cStep& step : steps)
        if (step.remove && picture.count(step.target) && !HoldsRecorded(folder, step))
            return false;
    return true;
}

void Replay(tPicture& picture, const std::vector<cStep>& steps, bool deleting)
{
    for (const cStep& step : steps)
    {
        if (step.remove)
        {
            if (deleting)
                RemoveUnlessFolder(picture, step.target);
            continue;
        }
        const auto temp = picture.find(step.temp);
        if (temp == picture.end())
            continue;
        const cEntry written = temp->second;
        picture.erase(temp);
        const auto target = picture.find(step.target);
        if (target != picture.end() && !step.dropBackup)
            picture[step.target + ".bak"] = target->second;
        picture[step.target] = written;
        if (step.dropBackup)
            RemoveUnlessFolder(picture, step.target + ".bak");
    }
    picture.erase(kCommitJournalName);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string journal(reinterpret_cast<const char*>(data), size);
    Lay(journal);
    const fs::path folder = Root() / "folder";
    tPicture expected = PictureOf(folder);
    const tPicture outside = PictureOf(Root() / "outside");
    std::vector<cStep> steps;
    const bool ours = ReadSteps(journal, steps) && StepsFit(expected, steps);
    if (ours)
        Replay(expected, steps, DeletesGo(folder, expected, steps));

    const sInterruptedCommit found = FinishInterruptedCommit(folder.c_str());
    if (found.state != (ours ? eInterruptedCommit::kFinished : eInterruptedCommit::kForeign))
        Fail(ours ? "a journal of ours was not finished" : "a foreign journal was not left alone");
    if (!fs::is_directory(folder))
        Fail("the journal's folder is gone");
    if (PictureOf(Root() / "outside") != outside)
        Fail("something outside the journal's folder changed");
    if (PictureOf(folder) != expected)
        Fail("the folder is not as the model replayed it");
    return 0;
}
