/*
 * Holds the presets of all banks in three parallel arrays, for singles, multis and sample paths,
 * indexed through IndexOf, and runs the export map over the same indices. Each map entry is either
 * a preset id, zero or above, or one of two negative marks. ExportMapCollect sets every entry to
 * unused, AddUsedPreset marks what is played, and ExportMapFinalize turns the marks into ids that
 * MapPreset can answer with; the calls have to come in that order. The two cursors remember how
 * far the search for free project slots has gone. No lock is taken here, so callers provide it.
 */
#include "instruments/synth/AnalogueSynthPresetStore.h"

#include <algorithm>

namespace
{
constexpr char kBankLetters[] = "ABCDEFGP";
// Index of the project bank's first entry, 7 * 64 = 448; everything below it is global.
constexpr int32_t kProjectBase = cAnalogueSynthPresetStore::kProjectBank * cAnalogueSynthPresetStore::kSlotCount;
} // namespace

char cAnalogueSynthPresetStore::GetBankLetter(int32_t bank) { return kBankLetters[bank & 7]; }

cAnalogueSynthPresetStore::cAnalogueSynthPresetStore()
    : mMultis(new cAnalogueSynthMulti[kPresetCount])
    , mSingles(new cAnalogueSynthSingle[kPresetCount])
    , mSamplePaths(new cGenStringFixed<260>[kPresetCount])
{
    // The export maps have no initial values of their own, so this is also what first fills them.
    Reset();
}

cAnalogueSynthPresetStore::~cAnalogueSynthPresetStore() = default;

void cAnalogueSynthPresetStore::Reset()
{
    for (int32_t i = 0; i < kPresetCount; ++i)
    {
        mMultis[i].Clear();
        mSingles[i].Clear();
        mSamplePaths[i].AssignCStr("");
    }
    std::fill(std::begin(mBankModified), std::end(mBankModified), 0);
    ExportMapBegin();
}

void cAnalogueSynthPresetStore::ClearProjectBank()
{
    for (int32_t i = kProjectBase; i < kProjectBase + kSlotCount; ++i)
    {
        mMultis[i].Clear();
        mSingles[i].Clear();
        mSamplePaths[i].AssignCStr("");
    }
    // Only this bank's flag is dropped, so unsaved changes in the global banks are still written
    // at the next save.
    mBankModified[kProjectBank] = 0;
}

void cAnalogueSynthPresetStore::WriteSingle(int32_t id, const cAnalogueSynthSingle& single, const cGenString& path)
{
    mSingles[IndexOf(id)] = single;
    SetSamplePath(id, path);
    // The flag decides whether a project save writes a global bank. Changes made through
    // GetSingle, GetMulti or SetSamplePath don't set it.
    SetBankModified(BankOf(id), true);
}

void cAnalogueSynthPresetStore::WriteMulti(int32_t id, const cAnalogueSynthMulti& multi)
{
    mMultis[IndexOf(id)] = multi;
    SetBankModified(BankOf(id), true);
}

bool cAnalogueSynthPresetStore::IsSampleInUse(const cGenString& path) const
{
    if (path.IsEmpty())
        return false;
    for (int32_t i = 0; i < kPresetCount; ++i)
        if (cGenString::EqualsNoCase(mSamplePaths[i], path))
            return true;
    return false;
}

void cAnalogueSynthPresetStore::FormatPresetText(cGenString& out, int32_t id, const char* name)
{
    out.Printf("%c%02d.%s", GetBankLetter(BankOf(id)), int(id & 0x3F), name);
}

void cAnalogueSynthPresetStore::GetPresetText(cGenString& out, int32_t id, int32_t kind) const
{
    FormatPresetText(out, id, GetPresetName(kind, id));
}

const char* cAnalogueSynthPresetStore::GetPresetName(int32_t kind, int32_t id) const
{
    if (kind == 0)
        return GetSingle(id).Name;
    if (kind == 1)
        return GetMulti(id).Name;
    return "";
}

void cAnalogueSynthPresetStore::ExportMapBegin()
{
    mSingleCursor = -1;
    mMultiCursor = -1;
    // With the identity in place no entry is unused, so NextFreeProjectSingle finds nothing until
    // ExportMapCollect has run.
    for (int32_t i = 0; i < kPresetCount; ++i)
        mSingleExportMap[i] = mMultiExportMap[i] = IdOf(i);
}

void cAnalogueSynthPresetStore::ExportMapCollect()
{
    mSingleCursor = -1;
    mMultiCursor = -1;
    std::fill(std::begin(mSingleExportMap), std::end(mSingleExportMap), kExportUnused);
    std::fill(std::begin(mMultiExportMap), std::end(mMultiExportMap), kExportUnused);
}

void cAnalogueSynthPresetStore::AddUsedPreset(int32_t id, int32_t kind)
{
    if (kind == 0)
        mSingleExportMap[IndexOf(id)] = kExportUsed;
    if (kind != 1)
        return;
    mMultiExportMap[IndexOf(id)] = kExportUsed;
    // A multi needs the singles of its layers, so they are marked too. Layers that are off must be
    // skipped: -1 would pass through IndexOf as bank 7, slot 63, and mark that slot used.
    for (const cAnalogueSynthMulti::cLayer& layer : GetMulti(id).layers)
        if (layer.Index != cAnalogueSynthMulti::kLayerOff)
            mSingleExportMap[IndexOf(layer.Index)] = kExportUsed;
}

void cAnalogueSynthPresetStore::ExportMapFinalize()
{
    FinalizeMap(mSingleExportMap, mSingleCursor);
    FinalizeMap(mMultiExportMap, mMultiCursor);
}

void cAnalogueSynthPresetStore::FinalizeMap(int32_t* map, int32_t& cursor)
{
    for (int32_t i = 0; i < kProjectBase; ++i)
    {
        if (map[i] != kExportUsed)
            continue;
        // Say global id 0x0005 is used and project slot 0 is taken. The target is then 0x0701,
        // entry 5 becomes 0x0701 and entry 449 becomes 0x0005, the way back. With no slot left the
        // target is -1, and MapPreset then returns the id unchanged.
        const int32_t target = NextFreeProjectSlot(map, cursor);
        map[i] = target;
        if (target >= 0)
            map[IndexOf(target)] = IdOf(i);
    }
    // Used project presets stay where they are. The entries that lead back to a global preset hold
    // ids by now, so this test passes them over.
    for (int32_t i = kProjectBase; i < kPresetCount; ++i)
        if (map[i] == kExportUsed)
            map[i] = IdOf(i);
}

int32_t cAnalogueSynthPresetStore::NextFreeProjectSlot(const int32_t* map, int32_t& cursor)
{
    // The cursor moves on before each test, so it starts at -1 and a slot once handed out isn't
    // offered again, even though its map entry may still say unused.
    for (++cursor; cursor < kSlotCount; ++cursor)
        if (map[kProjectBase + cursor] == kExportUnused)
            return MakeId(kProjectBank, cursor);
    // Holding the cursor at the end keeps it from growing with further calls, which go on
    // returning -1.
    cursor = kSlotCount;
    return -1;
}

int32_t cAnalogueSynthPresetStore::NextFreeProjectSingle()
{
    return NextFreeProjectSlot(mSingleExportMap, mSingleCursor);
}

int32_t cAnalogueSynthPresetStore::MapPreset(int32_t id, int32_t kind) const
{
    if (kind != 0 && kind != 1)
        return 0;
    // This also lets a layer that is off through MapMultiLayers unchanged, since the bank bits of
    // -1 read as 7.
    if (BankOf(id) == kProjectBank)
        return id;
    const int32_t mapped = (kind == 0 ? mSingleExportMap : mMultiExportMap)[IndexOf(id)];
    // Both marks are negative, so a preset that got no project slot keeps its own id.
    return mapped >= 0 ? mapped : id;
}

void cAnalogueSynthPresetStore::MapMultiLayers(cAnalogueSynthMulti& multi) const
{
    for (cAnalogueSynthMulti::cLayer& layer : multi.layers)
        layer.Index = MapPreset(layer.Index, 0);
}
