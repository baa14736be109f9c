// The project's hot and slow paths: the MIDI sink on the audio thread, 64
// messages of one device buffer into 16 instruments (goal: under 0.5 % of
// the 4.99 ms buffer period); saving and loading a project holding the shared
// reference song (goals: 100 ms and 300 ms); and, while such a save runs
// beside a playing song, the longest the audio thread waits for the audio
// manager's lock and for the sequencer's (goal: under 0.5 ms each); a frame
// of the pasteboard page with its 14 clips and one of the share page, on the
// null renderer (goal: under 1 % of the 16.7 ms frame each); a project's lock
// taken and let go. The load, a start (its decision, then the load) and a
// Save that keeps the last save aside are measured beside no kept version
// and beside a hundred named as an earlier version named them, in time and
// in system calls: a load or a start costs no more with them than without,
// and a Save that keeps aside no more than listing them and finding none
// holds its version; what such a Save reads beside the hundred, as a ratio
// to what it reads beside none (goal: at most 1.2). A close's auto-save, its
// system calls, mkdirs, fsyncs and bytes read, against a Save of the same
// project, the shape an earlier version's close had (goal: at most 1.2); the
// start's decision beside the project's own auto-save and beside fifty
// more, in bytes read (goal: at most 1.2); the versions a sync tool kept
// under its own names found beside a hundred strangers, in files opened and
// bytes read. Every system call of an act is counted, as a tracer counts
// them (BenchSystemCalls.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "BenchBrowserHost.h"
#include "BenchRuns.h"
#include "BenchSystemCalls.h"
#include "BenchDoc.h"
#include "BenchToolkit.h"
#include "FakeMIDISystem.h"
#include "audio/AudioManager.h"
#include "audio/InstrumentPackageRegistry.h"
#include "audio/InstrumentSlotTable.h"
#include "audio/WaveShaper.h"
#include "midi/MIDIManager.h"
#include "midi/MIDIPortSettings.h"
#include "mixer/EffectUnits.h"
#include "base/File.h"
#include "base/FileSystemRegistry.h"
#include "base/RecoveryFiles.h"
#include "mixer/MixingDeskPackage.h"
#include "platform/DeviceServices.h"
#include "project/AutoSave.h"
#include "project/AutoSaveManifest.h"
#include "project/ConflictVersions.h"
#include "project/SaveManifest.h"
#include "project/Pasteboard.h"
#include "project/Project.h"
#include "project/ProjectLock.h"
#include "project/ProjectLockGate.h"
#include "project/ProjectSlots.h"
#include "project/StandInPackages.h"
#include "project/StartDecision.h"
#include "project/ui/WidgetCloudShare.h"
#include "project/ui/WidgetPasteboard.h"
#include "sequencer/MIDIFileOperations.h"
#include "sequencer/MIDIFileProjectHost.h"
#include "sequencer/MIDIFileConverter.h"
#include "sequencer/MIDIFileSong.h"
#include "sequencer/Pattern.h"
#include "sequencer/PatternEvent.h"
#include "sequencer/PatternInstance.h"
#include "sequencer/Sequencer.h"
#include "sequencer/Track.h"

namespace
{
constexpr double kBufferPeriodSeconds = 220.0 / 44100.0;
constexpr int kMessagesPerBuffer = 64;

void ReportPeriodShare(benchmark::State& state, double seconds)
{
    if (state.iterations() > 0)
        state.counters["period_percent"] = seconds / double(state.iterations()) / kBufferPeriodSeconds * 100.0;
}

// Sixteen instruments that keep what they are handed, one open keyboard.
struct cSinkRig
{
    cSinkRig()
    {
        BuildShapeTables();
        RegisterEffectPackages();
        new cInstrumentSlotTable();
        new cSequencer();
        auto* packages = new cInstrumentPackageRegistry();
        kest = new ProjectTest::cStandInPackage("Kest");
        packages->AddPackage(kest);
        packages->AddPackage(new cMixingDeskPackage());
        packages->AddPackage(new ProjectTest::cStandInPackage("VRX"));
        auto system = std::make_unique<cFakeMIDISystem>();
        system->inputs = {"Keys"};
        midi = std::make_unique<cMIDIManager>(std::move(system));
        midi->RequestRescan();
        midi->FindPortByName("Keys")->SetEnableFlags(cMIDIPortSettings::kEnableBit);
        source = midi->FindOpenInput("Keys")->GetSlot();
        project.NewDefault(cGenString(""), 0);
        for (int32_t slot = 6; slot < cProject::kSlotCount; ++slot)
            SetInstrumentSlot(kest->CreateInstrument(0), slot, true);
    }
    ~cSinkRig()
    {
        project.Unload();
        midi.reset();
        delete cInstrumentSlotTable::GetInstance();
        delete cInstrumentPackageRegistry::GetInstance();
        delete cSequencer::GetInstance();
        DeleteEffectPackages();
        FreeShapeTables();
    }

    // What the instruments would take at their next render.
    void DrainAll()
    {
        cInstrumentSlotTable* slots = cInstrumentSlotTable::GetInstance();
        for (int32_t slot = 0; slot < cProject::kSlotCount; ++slot)
            if (cInstrument* instrument = slots->GetInstrument(slot))
                instrument->GetModule()->DrainEvents();
        cSequencer::GetInstance()->DrainEvents();
    }

    ProjectTest::cStandInPackage* kest = nullptr;
    std::unique_ptr<cMIDIManager> midi;
    int32_t source = 0;
    cProject project;
};

// A played buffer: notes on and off over the 16 channels, a controller
// swept and a bend on each.
std::vector<cMIDIMessage> PlayedBuffer()
{
    std::vector<cMIDIMessage> messages;
    for (int i = 0; i < kMessagesPerBuffer; ++i)
    {
        const uint8_t channel = uint8_t(i % 16);
        switch (i % 4)
        {
        case 0:
            messages.emplace_back(uint8_t(0x90 | channel), uint8_t(36 + i), uint8_t(100), 0.0);
            break;
        case 1:
            messages.emplace_back(uint8_t(0x80 | channel), uint8_t(35 + i), uint8_t(0), 0.0);
            break;
        case 2:
            messages.emplace_back(uint8_t(0xB0 | channel), uint8_t(7), uint8_t(i), 0.0);
            break;
        default:
            messages.emplace_back(uint8_t(0xE0 | channel), uint8_t(i), uint8_t(64), 0.0);
            break;
        }
    }
    return messages;
}

void BM_MIDISink64MessagesTo16Slots(benchmark::State& state)
{
    cSinkRig rig;
    const std::vector<cMIDIMessage> messages = PlayedBuffer();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (const cMIDIMessage& message : messages)
            rig.project.HandleMIDIMessage(message, rig.source);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        rig.DrainAll();
        state.ResumeTiming();
    }
    ReportPeriodShare(state, seconds);
}
BENCHMARK(BM_MIDISink64MessagesTo16Slots);

using Clock = std::chrono::steady_clock;
constexpr const char* kFolder = "User/Projects/Reference.prj";

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

bool ReadReferenceSong(cMIDIFileSong& song)
{
    std::ifstream in(std::string(QUIL_BENCH_DATA_DIR) + "/reference-song.mid", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    File::cFileMemoryRead file(bytes.data(), int(bytes.size()));
    return !bytes.empty() && cMIDIFileConverter(&song, &file).Read() == 0;
}

// The sink rig's engine over a "Doc" of its own, holding a new project with
// the reference song, saved once; its writers gated by the projects' locks,
// as the program's are.
struct cReferenceRig : cMIDIFileProjectHost
{
    cReferenceRig()
    {
        cProjectLockGate::Install();
        SetMIDIFileProjectHost(this);
        auto* song = new cMIDIFileSong();
        ready = ReadReferenceSong(*song);
        sink.project.NewDefault(cGenString(kFolder), 0);
        cSequencer::GetInstance()->SetTempo(song->tempo);
        ImportMIDIFileSong(song, false);
        cSequencer::GetInstance()->SetPosition(0);
        ready = ready && sink.project.Save(cGenString(kFolder), eGeneration::kLastSave);
    }
    ~cReferenceRig() override { SetMIDIFileProjectHost(nullptr); }
    bool HasCurrentProject() override { return true; }
    void SetInstrumentSlot(cInstrument* instrument, int32_t slot, bool deleteOld) override
    {
        ::SetInstrumentSlot(instrument, slot, deleteOld);
    }

    cBenchDoc doc{"User/Projects"};
    cSinkRig sink;
    bool ready = false;
};

std::string NativeOf(const std::string& docPath)
{
    return std::string(gFileSystemRegistry->FindFileSystem("Doc")->GetRootPath()->CStr()) + "/" + docPath;
}

// Kept versions of the reference project's last save, as conflicting saves
// of two computers leave them: each a folder of its own holding the
// documents and the record, named as an earlier version named them (the
// computer's time and a count), older than any a Save keeps.
void KeepCopies(int count)
{
    namespace fs = std::filesystem;
    const fs::path folder = NativeOf(kFolder);
    for (int i = 0; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "2000-01-01 00.00.%02d %d", i % 60, i + 2);
        const fs::path kept = folder / "Kept" / name;
        fs::create_directories(kept);
        for (const char* file : {"Package.prj", "Package.sng", "Save.manifest"})
            fs::copy_file(folder / file, kept / file);
    }
}

// Every kept version but the hundred copies made beforehand.
void RemoveNewKeptVersions()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(NativeOf(kFolder) + "/Kept", ignored))
        if (entry.path().filename().string().rfind("2000-", 0) != 0)
            fs::remove_all(entry.path(), ignored);
}

// What an act asked of the disk: every system call it made (BenchSystemCalls.h),
// those that make a folder, sync a file and open one, and the bytes its
// reads returned.
struct sDiskCalls
{
    uint64_t calls = 0;
    uint64_t mkdirs = 0;
    uint64_t fsyncs = 0;
    uint64_t opens = 0;
    uint64_t bytesRead = 0;

    sDiskCalls& operator+=(const sDiskCalls& other)
    {
        calls += other.calls;
        mkdirs += other.mkdirs;
        fsyncs += other.fsyncs;
        opens += other.opens;
        bytesRead += other.bytesRead;
        return *this;
    }
    sDiskCalls operator/(uint64_t runs) const
    {
        return {calls / runs, mkdirs / runs, fsyncs / runs, opens / runs, bytesRead / runs};
    }
};

// The act's, run on this thread; none where it failed or its calls could
// not be counted.
template <class tAct>
sDiskCalls DiskCallsOf(tAct&& act)
{
    sSystemCalls counted;
    if (!CountSystemCalls(counted, std::forward<tAct>(act)))
        return {};
    return {counted.total, counted.Of(SYS_mkdir, SYS_mkdirat), counted.Of(SYS_fsync, SYS_fdatasync),
            counted.Of(SYS_open, SYS_openat, SYS_openat2, SYS_creat), counted.bytesRead};
}

// The act once more, after those timed, its system calls counted ("calls").
template <class tAct>
void CountCalls(benchmark::State& state, tAct&& act)
{
    const sDiskCalls counted = DiskCallsOf(std::forward<tAct>(act));
    if (counted.calls == 0)
        state.SkipWithError("the act failed, or no tracer could count its system calls (one follows the program "
                            "already, or the system forbids one)");
    state.counters["calls"] = double(counted.calls);
}

void BM_SaveReferenceProject(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    for (auto _ : state)
        if (!rig.sink.project.Save(cGenString(kFolder), eGeneration::kLastSave))
            state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveReferenceProject)->Unit(benchmark::kMillisecond);

void BM_LoadReferenceProject(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    for (auto _ : state)
        if (rig.sink.project.Load(cGenString(kFolder)) != eLoadResult::kLoaded)
            state.SkipWithError("the load failed");
}
BENCHMARK(BM_LoadReferenceProject)->Unit(benchmark::kMillisecond);

void BM_LoadBesideKeptVersions(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    KeepCopies(int(state.range(0)));
    const auto load = [&] { return rig.sink.project.Load(cGenString(kFolder)) == eLoadResult::kLoaded; };
    for (auto _ : state)
        if (!load())
            state.SkipWithError("the load failed");
    CountCalls(state, load);
}
BENCHMARK(BM_LoadBesideKeptVersions)->ArgName("kept")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// A start that opens the last save beside no kept version and beside a
// hundred: the start's decision, then the load (no more with them than
// without, as for the load alone).
void BM_StartBesideKeptVersions(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    KeepCopies(int(state.range(0)));
    const auto start = [&] {
        return cStartDecision::Of(cGenString(kFolder)).found == cStartDecision::eFound::kNone &&
               rig.sink.project.Load(cGenString(kFolder)) == eLoadResult::kLoaded;
    };
    for (auto _ : state)
        if (!start())
            state.SkipWithError("the start failed");
    CountCalls(state, start);
}
BENCHMARK(BM_StartBesideKeptVersions)->ArgName("kept")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// The bytes this thread has read from files since it started (the
// system's count of what its reads returned); 0 where it is not told.
uint64_t BytesReadByThisThread()
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// A Save over a last save another copy wrote (its project file changed, so
// the run never met it), which keeps that last save aside first; the
// version kept goes again between the Saves, so that each finds the same
// kept versions.
class cSaveKeepingAside
{
public:
    explicit cSaveKeepingAside(cReferenceRig& rig) : mRig(rig) {}

    // The last save changed as another copy's Save changes it, the kept
    // versions as they were before the Saves.
    void Prepare()
    {
        RemoveNewKeptVersions();
        std::ofstream(mProjectFile, std::ios::app) << std::string(size_t(++mRound % 50 + 1), '\n');
    }
    bool Save() { return mRig.sink.project.Save(cGenString(kFolder), eGeneration::kLastSave); }
    // The bytes one such Save reads, on average over the runs; 0 where one
    // failed.
    double BytesRead(int runs)
    {
        uint64_t bytes = 0;
        for (int run = 0; run < runs; ++run)
        {
            Prepare();
            const uint64_t before = BytesReadByThisThread();
            if (!Save())
                return 0.0;
            bytes += BytesReadByThisThread() - before;
        }
        return double(bytes) / double(runs);
    }

private:
    cReferenceRig& mRig;
    const std::string mProjectFile = NativeOf(std::string(kFolder) + "/Package.prj");
    int mRound = 0;
};

void BM_SaveKeepingAside(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    KeepCopies(int(state.range(0)));
    cSaveKeepingAside saves(rig);
    for (auto _ : state)
    {
        state.PauseTiming();
        saves.Prepare();
        state.ResumeTiming();
        if (!saves.Save())
            state.SkipWithError("the save failed");
    }
    saves.Prepare();
    CountCalls(state, [&] { return saves.Save(); });
}
BENCHMARK(BM_SaveKeepingAside)->ArgName("kept")->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// What such a Save reads beside a hundred kept versions, as a ratio to what
// it reads beside none (goal: at most 1.2): the keep reads the last save
// once and compares each document with at most one kept file.
void BM_SaveKeepingAsideBytesRead(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    cSaveKeepingAside saves(rig);
    const int runs = BenchRuns(20);
    double besideNone = 0.0, besideHundred = 0.0;
    for (auto _ : state)
    {
        besideNone = saves.BytesRead(runs);
        KeepCopies(100);
        besideHundred = saves.BytesRead(runs);
    }
    if (besideNone <= 0.0 || besideHundred <= 0.0)
        state.SkipWithError("a save failed, or the system tells no bytes read");
    state.counters["read_kb_beside_none"] = besideNone / 1024.0;
    state.counters["read_kb_beside_100"] = besideHundred / 1024.0;
    state.counters["ratio"] = besideNone > 0.0 ? besideHundred / besideNone : 0.0;
}
BENCHMARK(BM_SaveKeepingAsideBytesRead)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reference project changed, auto-saved as a close auto-saves it, one
// close after another: each writes a new auto-save and lets go the one
// before, as a session's close lets go the one its run took or wrote.
sDiskCalls CloseAutoSave(cReferenceRig& rig, int runs, eGeneration generation)
{
    sDiskCalls total;
    for (int run = 0; run < runs; ++run)
    {
        const sDiskCalls one = DiskCallsOf([&] { return rig.sink.project.Save(cGenString(kFolder), generation); });
        if (one.calls == 0)
            return {};
        total += one;
    }
    return total / uint64_t(runs);
}

// A close's auto-save against the shape an earlier version's close had: its
// auto-save was the documents and their record written beside the saves in
// one commit, as a Save of the same project writes them now (goal: at most
// 1.2 in system calls and in bytes read). The first auto-save after a Save
// has none before it to let go ("first_calls"): the rest of a close's calls
// let go of the one before, known by its bytes.
void BM_CloseAutoSaveCalls(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    const int runs = BenchRuns(10);
    sDiskCalls autoSave, first, save;
    for (auto _ : state)
    {
        save = CloseAutoSave(rig, runs, eGeneration::kLastSave);
        first = CloseAutoSave(rig, 1, eGeneration::kAutoSave);
        autoSave = CloseAutoSave(rig, runs, eGeneration::kAutoSave);
    }
    if (autoSave.calls == 0 || first.calls == 0 || save.calls == 0 || save.bytesRead == 0)
        state.SkipWithError("a save failed, or its system calls could not be counted");
    state.counters["first_calls"] = double(first.calls);
    state.counters["calls"] = double(autoSave.calls);
    state.counters["mkdirs"] = double(autoSave.mkdirs);
    state.counters["fsyncs"] = double(autoSave.fsyncs);
    state.counters["read_kb"] = double(autoSave.bytesRead) / 1024.0;
    state.counters["earlier_calls"] = double(save.calls);
    state.counters["earlier_read_kb"] = double(save.bytesRead) / 1024.0;
    state.counters["calls_ratio"] = save.calls ? double(autoSave.calls) / double(save.calls) : 0.0;
    state.counters["read_ratio"] = save.bytesRead ? double(autoSave.bytesRead) / double(save.bytesRead) : 0.0;
}
BENCHMARK(BM_CloseAutoSaveCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

// Auto-saves of other runs and computers beside the reference project's
// own, as a sync tool brings them: each a copy of its newest, older by its
// name, under an identity of its own; first is the number of the first.
bool CopyAutoSaves(int first, int count)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(NativeOf(kFolder)) / cAutoSave::kFolderName;
    std::error_code error;
    fs::path newest;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string()[0] != '.')
            newest = std::max(newest, entry.path());
    for (int i = first; i < first + count && !newest.empty(); ++i)
    {
        char name[40];
        std::snprintf(name, sizeof(name), "2000-01-01 00.00.%02d %08x", i % 60, unsigned(i + 1));
        const fs::path copy = folder / name;
        fs::copy(newest, copy, error);
        cAutoSaveManifest manifest;
        if (error || !manifest.Read(copy.string()))
            return false;
        manifest.identity = NewManifestIdentity();
        std::ofstream(copy / kAutoSaveManifestName, std::ios::trunc) << manifest.Format();
    }
    return !newest.empty();
}

// The start's decision on what to open (cStartDecision::Of) beside the
// project's own auto-save alone and beside 10 and 50 more, as a ratio to
// the first (goal: at most 1.2 in bytes read): it reads the auto-saves'
// manifests, and the documents of the one it offers alone. Without any
// auto-save it reads next to nothing.
void BM_StartBesideAutoSaves(benchmark::State& state)
{
    cReferenceRig rig;
    const auto decide = [&](cStartDecision::eFound expected) {
        return DiskCallsOf([&] { return cStartDecision::Of(cGenString(kFolder)).found == expected; });
    };
    sDiskCalls none, alone, besideTen, besideFifty;
    for (auto _ : state)
    {
        none = decide(cStartDecision::eFound::kNone);
        if (!rig.ready || !rig.sink.project.Save(cGenString(kFolder), eGeneration::kAutoSave))
            state.SkipWithError("the reference project could not be made");
        alone = decide(cStartDecision::eFound::kOffered);
        if (!CopyAutoSaves(0, 10))
            state.SkipWithError("the auto-saves could not be copied");
        besideTen = decide(cStartDecision::eFound::kOffered);
        if (!CopyAutoSaves(10, 40))
            state.SkipWithError("the auto-saves could not be copied");
        besideFifty = decide(cStartDecision::eFound::kOffered);
    }
    if (alone.bytesRead == 0 || besideFifty.bytesRead == 0)
        state.SkipWithError("no auto-save was offered, or the system tells no bytes read");
    state.counters["read_kb_none"] = double(none.bytesRead) / 1024.0;
    state.counters["read_kb_alone"] = double(alone.bytesRead) / 1024.0;
    state.counters["read_kb_beside_10"] = double(besideTen.bytesRead) / 1024.0;
    state.counters["read_kb_beside_50"] = double(besideFifty.bytesRead) / 1024.0;
    state.counters["calls_alone"] = double(alone.calls);
    state.counters["calls_beside_50"] = double(besideFifty.calls);
    state.counters["read_ratio"] = alone.bytesRead ? double(besideFifty.bytesRead) / double(alone.bytesRead) : 0.0;
}
BENCHMARK(BM_StartBesideAutoSaves)->Iterations(1)->Unit(benchmark::kMillisecond);

// Strangers beside the reference project's documents, as a user's folder
// gathers them: small notes (each of a record's size, so each is opened)
// and large takes (never opened).
bool PlaceStrangers(int small, int large)
{
    const std::string folder = NativeOf(kFolder);
    for (int i = 0; i < small; ++i)
        std::ofstream(folder + "/note " + std::to_string(i) + ".txt") << std::string(200, 'n');
    for (int i = 0; i < large; ++i)
        std::ofstream(folder + "/take " + std::to_string(i) + ".wav") << std::string(1 << 20, 'w');
    return std::filesystem::exists(folder + "/note 0.txt") || small == 0;
}

// A save of another computer the sync tool kept under its own names: the
// reference project's record and song as copies, the song changed.
bool PlaceConflictVersion()
{
    const std::string folder = NativeOf(kFolder);
    cSaveManifest record;
    if (!record.ReadFile(folder + "/" + kSaveManifestName))
        return false;
    std::string song;
    {
        std::ifstream in(folder + "/Package.sng", std::ios::binary);
        song.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    song.back() ^= 1;
    const std::string copy = folder + "/Package.sync-conflict-20261217-195656-ILCS5AF.sng";
    std::ofstream(copy, std::ios::binary) << song;
    for (cManifestEntry& entry : record.documents)
        if (entry.name == "Package.sng" && !DescribeFile(copy, entry))
            return false;
    std::ofstream(folder + "/Save.sync-conflict-20261217-195656-ILCS5AF.manifest") << record.Format();
    return true;
}

// What finding the versions a sync tool kept under its own names costs a
// start (the bar's words list them at every load): beside the project
// alone, beside 100 strangers (64 small, 36 of 1 MB) and beside those with
// one such version; in files opened and bytes read (goal: no stranger
// larger than a record opened, and only the version's documents' sizes
// read beside one).
void BM_ConflictVersionsBesideStrangers(benchmark::State& state)
{
    cReferenceRig rig;
    if (!rig.ready)
        state.SkipWithError("the reference project could not be made");
    struct sCost
    {
        uint64_t opens = 0;
        uint64_t bytesRead = 0;
        size_t versions = 0;
    };
    const auto list = [] {
        size_t versions = 0;
        const sDiskCalls cost = DiskCallsOf([&] {
            versions = cConflictVersions(cGenString(kFolder)).List().size();
            return true;
        });
        return sCost{cost.opens, cost.bytesRead, versions};
    };
    sCost alone, strangers, conflict;
    for (auto _ : state)
    {
        alone = list();
        if (!PlaceStrangers(64, 36))
            state.SkipWithError("the strangers could not be placed");
        strangers = list();
        if (!PlaceConflictVersion())
            state.SkipWithError("the version could not be placed");
        conflict = list();
    }
    if (conflict.versions != 1 || strangers.versions != 0)
        state.SkipWithError("the version was not found as placed");
    state.counters["opens_alone"] = double(alone.opens);
    state.counters["opens_beside_100"] = double(strangers.opens);
    state.counters["opens_with_version"] = double(conflict.opens);
    state.counters["read_kb_alone"] = double(alone.bytesRead) / 1024.0;
    state.counters["read_kb_beside_100"] = double(strangers.bytesRead) / 1024.0;
    state.counters["read_kb_with_version"] = double(conflict.bytesRead) / 1024.0;
}
BENCHMARK(BM_ConflictVersionsBesideStrangers)->Iterations(1)->Unit(benchmark::kMillisecond);

// A project's lock taken and let go, as every load, New, start and sweep
// does: the holder's line written into a new lock file, or over the one a
// killed run left (goal: no write of the disk's own at either, a few tens of
// microseconds).
void BM_ProjectLockTakeAndLetGo(benchmark::State& state)
{
    const bool stale = state.range(0) != 0;
    cBenchDoc doc("User/Projects/Held.prj");
    const std::string lockFile = std::string(gFileSystemRegistry->FindFileSystem("Doc")->GetRootPath()->CStr()) +
                                 "/User/Projects/Held.prj/" + kProjectLockName;
    for (auto _ : state)
    {
        if (stale)
        {
            state.PauseTiming();
            std::ofstream(lockFile) << "process 1\nhost a machine that went away long ago\nsince 1000000000\n";
            state.ResumeTiming();
        }
        cProjectLock lock;
        if (lock.Take(cGenString("User/Projects/Held.prj")) != cProjectLock::eTaken::kTaken)
            state.SkipWithError("the lock was not taken");
    }
}
BENCHMARK(BM_ProjectLockTakeAndLetGo)->ArgName("stale")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A stand-in audio thread plays the song a block at a time, taking the audio
// manager's lock and then the sequencer's as the real one does, while the
// project is saved beside it; the longest wait for each lock is what a save
// can cost the audio thread.
void BM_LockWaitsWhileSaving(benchmark::State& state)
{
    cReferenceRig rig;
    cAudioManager audio;
    cSequencer* sequencer = cSequencer::GetInstance();
    sequencer->Play(0);
    std::atomic<bool> playing{true};
    Clock::duration longestAudio{}, longestSequencer{};
    std::thread player([&] {
        while (playing.load())
        {
            const Clock::time_point start = Clock::now();
            audio.GetLock()->Enter();
            const Clock::time_point audioTaken = Clock::now();
            sequencer->GetLock()->Enter();
            const Clock::time_point sequencerTaken = Clock::now();
            sequencer->AdvanceBlock(44100, 128);
            sequencer->GetLock()->Leave();
            audio.GetLock()->Leave();
            longestAudio = std::max(longestAudio, audioTaken - start);
            longestSequencer = std::max(longestSequencer, sequencerTaken - audioTaken);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (auto _ : state)
        if (!rig.sink.project.Save(cGenString(kFolder), eGeneration::kLastSave))
            state.SkipWithError("the save failed");
    playing = false;
    player.join();
    sequencer->Stop();
    state.counters["audio_lock_longest_ms"] = Milliseconds(longestAudio);
    state.counters["sequencer_lock_longest_ms"] = Milliseconds(longestSequencer);
}
BENCHMARK(BM_LockWaitsWhileSaving)->Unit(benchmark::kMillisecond)->Iterations(50);
// The frame's share of the 60 Hz frame, in percent.
void ReportFrameShare(benchmark::State& state, double seconds)
{
    if (state.iterations() > 0)
        state.counters["frame_percent"] = seconds / double(state.iterations()) * 60.0 * 100.0;
}

// Frames of an open page until its opening has settled, then timed.
template <class tShow>
void TimeFrames(benchmark::State& state, cBenchToolkit& toolkit, tShow show)
{
    show();
    for (int i = 0; i < 60; ++i)
        toolkit.manager->Draw();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        toolkit.manager->Draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFrameShare(state, seconds);
}

void BM_PasteboardPageFrame(benchmark::State& state)
{
    cBenchToolkit toolkit;
    cPasteboard pasteboard;
    cQuietBrowserHost host;
    auto* page = new cWidgetPasteboard(&host);
    page->SetTargetFolder("User/Samples");
    TimeFrames(state, toolkit, [&] { page->Show(cDelegate()); });
    state.counters["rows"] = double(page->GetList()->CountRows());
    page->OnDismiss(1);
    page->Release();
}
BENCHMARK(BM_PasteboardPageFrame)->Unit(benchmark::kMicrosecond);

void BM_SharePageFrame(benchmark::State& state)
{
    cBenchToolkit toolkit;
    cNetworkStatus network;
    cQuietBrowserHost host;
    cBenchDropDowns dropDowns;
    cWidgetDialogueDropDown::SetHost(&dropDowns);
    auto* share = new cWidgetCloudShare(&host);
    TimeFrames(state, toolkit, [&] { share->Show(0.0f); });
    share->Close();
    share->Release();
    cWidgetDialogueDropDown::SetHost(nullptr);
}
BENCHMARK(BM_SharePageFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
