#include "project/SaveReading.h"

#include <algorithm>

#include "project/SaveVersions.h"

namespace
{
// The parts of a project as the user knows them, in the order a sentence
// names them; each document belongs to one.
enum ePart : int32_t
{
    kSong,
    kSounds,
    kSettings,
    kPartCount,
};
const char* const kPartNames[kPartCount] = {"song", "sounds", "project settings"};

ePart PartOf(const std::string& document)
{
    if (document == cSaveReading::kSongFile || document == cSaveReading::kMIDIFile)
        return kSong;
    return document == cSaveReading::kProjectFile ? kSettings : kSounds;
}

const char* NameOf(eGeneration save) { return save == eGeneration::kSaveBefore ? "the save before" : "the last save"; }

const char* Verb(bool plural, const char* one, const char* more) { return plural ? more : one; }

// Where what read of the last save is not as it was saved: a Save keeps it
// aside.
constexpr const char* kKeptAside = "Save keeps this version, and the last save aside";

// "the song, the sounds and the project settings", as a list for a sentence.
std::string ListOf(const std::vector<int32_t>& parts)
{
    std::string list;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            list.append(i + 1 == parts.size() ? " and " : ", ");
        list.append(kPartNames[parts[i]]);
    }
    return list;
}

} // namespace

cSaveReading::cSaveReading(eGeneration only) : mSaves{only, only}, mSaveCount(1) {}

cSaveReading::cSaveReading(eGeneration first, eGeneration second) : mSaves{first, second}, mSaveCount(2) {}

eGeneration cSaveReading::OtherSave(eGeneration save)
{
    return save == eGeneration::kSaveBefore ? eGeneration::kLastSave : eGeneration::kSaveBefore;
}

std::vector<cSaveReading::sTry> cSaveReading::TriesFor(const char* document) const
{
    std::vector<sTry> asWritten, changed;
    if (std::find(mNotHeld.begin(), mNotHeld.end(), document) != mNotHeld.end())
        return asWritten;
    for (int32_t index = 0; index < mSaveCount; ++index)
    {
        const eGeneration save = mSaves[index];
        const bool recorded = mVersions && save != eGeneration::kAutoSave;
        if (recorded && !mVersions->Get(save).IsAsWritten(document))
            changed.push_back({save, true});
        else
            asWritten.push_back({save, false});
    }
    asWritten.insert(asWritten.end(), changed.begin(), changed.end());
    return asWritten;
}

void cSaveReading::Note(const char* document, eGeneration from, bool changed)
{
    mDocuments.push_back({document, changed ? eOrigin::kChanged : eOrigin::kSave, from});
}

void cSaveReading::NoteMIDIFile(const char* document)
{
    mDocuments.push_back({document, eOrigin::kMIDIFile, mSaves[0]});
}

void cSaveReading::NoteMissing(const char* document) { mDocuments.push_back({document, eOrigin::kNowhere, mSaves[0]}); }

bool cSaveReading::IsWhole() const
{
    for (const cDocument& d : mDocuments)
        if (SourceOf(d) != kFromFirst)
            return false;
    return true;
}

bool cSaveReading::IsRead(const char* document) const
{
    for (const cDocument& d : mDocuments)
        if (d.name == document)
            return d.origin != eOrigin::kNowhere;
    return false;
}

const char* cSaveReading::DamagedTitle(eGeneration wanted)
{
    if (wanted == eGeneration::kKept)
        return "Kept Version Damaged";
    return wanted == eGeneration::kSaveBefore ? "Save Before Damaged" : "Last Save Damaged";
}

const char* cSaveReading::Title() const
{
    if (CountPartsFrom(kDamaged) > 0)
        return DamagedTitle(mSaves[0]);
    return ChangedTitle(mSaves[0]);
}

const char* cSaveReading::ChangedTitle(eGeneration opened)
{
    if (opened == eGeneration::kKept)
        return "Kept Version Changed";
    return opened == eGeneration::kSaveBefore ? "Save Before Changed" : "Last Save Changed";
}

const char* cSaveReading::DescribeTold(eGeneration opened, const sSaveVersion& save, bool saveBefore, cGenString& text)
{
    if (save.untold)
    {
        DescribeUntold(opened, saveBefore, text);
        if (opened == eGeneration::kKept)
            return "Kept Version Without Its List";
        return opened == eGeneration::kSaveBefore ? "Save Before Without Its List" : "Last Save Without Its List";
    }
    if (save.told.empty())
        return nullptr;
    cSaveReading reading(opened);
    for (const std::string& document : save.told)
        reading.Note(document.c_str(), opened, true);
    reading.DescribeChanged(saveBefore, text);
    return ChangedTitle(opened);
}

// What did not read is damaged, and its changes are lost; what read but is
// not as its save wrote it may be a whole save of another copy, which a
// Save keeps beside the one that opened.
void cSaveReading::DescribeOtherSaveOpened(cGenString& text) const
{
    const bool damaged = CountPartsFrom(kDamaged) > 0;
    Describe(mSaves[0] == eGeneration::kLastSave ? "so the save before opened" : "so the last save opened",
             damaged ? "the last save's changes are lost. Save keeps this version" : kKeptAside, text);
}

bool cSaveReading::DescribeMixture(cGenString& text) const
{
    const int32_t other = mSaveCount > 1 ? CountPartsFrom(kFromOther) : 0;
    const bool midi = CountPartsFrom(kFromMIDIFile) > 0;
    const bool changed = CountPartsFrom(kFromChanged) > 0;
    // A part no save holds, and nothing in another's place: the reader's own
    // warning says what is missing.
    if (other == 0 && !midi && !changed)
        return false;
    if (other == 0 && !midi && CountPartsFrom(kFromNowhere) == 0)
    {
        DescribeChanged(mVersions && mVersions->before.state != sSaveVersion::eState::kAbsent, text);
        return true;
    }
    std::string opened;
    if (other > 0)
        opened.append(NameOf(mSaves[1])).append("'s ").append(PartsFrom(kFromOther)).append(" opened");
    if (midi)
        opened.append(opened.empty() ? "" : " and ").append("the song of '").append(kMIDIFile).append("' opened");
    if (changed)
        opened.append(opened.empty() ? "" : " and ").append("the ").append(PartsFrom(kFromChanged)).append(" as found");
    if (CountPartsFrom(kFromNowhere) > 0)
        opened.append(" and the ")
            .append(PartsFrom(kFromNowhere))
            .append(Verb(ArePlural(kFromNowhere), " was left out", " were left out"));
    const std::string lost = CountPartsFrom(kDamaged) == 0
                                 ? std::string(kKeptAside)
                                 : std::string("the last save's changes to ") +
                                       Verb(ArePlural(kFromOther | kFromMIDIFile), "it", "them") +
                                       " are lost. Save keeps this version";
    Describe(("so " + opened).c_str(), lost.c_str(), text);
    return true;
}

// Under "Sound Bank Not Loaded": the bank's file, what opened in its place
// and what the user hears of it, then, where the last save was wanted, that
// Save keeps what opened, the bank's file kept as the save before.
bool cSaveReading::DescribeBankLeftOut(cGenString& text) const
{
    for (const cDocument& d : mDocuments)
    {
        if (SourceOf(d) != kFromNowhere || PartOf(d.name) != kSounds)
            continue;
        std::string sentence = "'" + d.name + "' didn't load, so the Project bank opened empty: its presets play a " +
                               "plain sound.";
        if (mSaves[0] == eGeneration::kLastSave)
            sentence.append(" Save keeps this version.");
        text.AssignCStr(sentence.c_str());
        return true;
    }
    return false;
}

// Under the title that names the save wanted ("Last Save Damaged"): "Its
// <parts> is damaged", and "its <parts> has changed since it was saved" for
// what read but is not as saved, then <opened>, then, where the last save
// was wanted, what of it was lost or kept, and that Save keeps what opened;
// a load of the save before loses nothing of the last save.
void cSaveReading::Describe(const char* opened, const char* lost, cGenString& text) const
{
    std::string sentence;
    if (CountPartsFrom(kDamaged) > 0)
        sentence = "Its " + PartsFrom(kDamaged) + Verb(ArePlural(kDamaged), " is", " are") + " damaged";
    const std::vector<int32_t> damagedParts = PartsIn(kDamaged);
    std::vector<int32_t> changed;
    for (const int32_t part : PartsIn(kNotAsWritten))
        if (std::find(damagedParts.begin(), damagedParts.end(), part) == damagedParts.end())
            changed.push_back(part);
    if (!changed.empty())
    {
        const bool plural = changed.size() > 1 || changed[0] != kSong;
        sentence.append(sentence.empty() ? "Its " : " and its ")
            .append(ListOf(changed))
            .append(Verb(plural, " has changed since it was saved", " have changed since they were saved"));
    }
    sentence.append(", ").append(opened);
    if (mSaves[0] == eGeneration::kLastSave)
        sentence.append(": ").append(lost).append(".");
    else
        sentence.append(".");
    text.AssignCStr(sentence.c_str());
}

// Only changed since saved, and nothing in their place: "Its song changed
// since it was saved: it opened as it is now.", then, where the last save
// was wanted, that Save keeps this version, and the save before where there
// is one.
void cSaveReading::DescribeChanged(bool saveBefore, cGenString& text) const
{
    const bool plural = ArePlural(kFromChanged);
    std::string sentence = "Its " + PartsFrom(kFromChanged) + Verb(plural, " has", " have") + " changed since " +
                           Verb(plural, "it was", "they were") + " saved: " + Verb(plural, "it", "they") +
                           " opened as " + Verb(plural, "it is", "they are") + " now.";
    if (mSaves[0] == eGeneration::kLastSave)
        sentence.append(saveBefore ? " Save keeps this version and the save before." : " Save keeps this version.");
    text.AssignCStr(sentence.c_str());
}

// Its list of files is missing, damaged or another save's, and another
// list names part of it as it is: it may be whole, or part of a save still
// arriving, and nothing can tell which, so nothing is said of its parts.
void cSaveReading::DescribeUntold(eGeneration opened, bool saveBefore, cGenString& text)
{
    std::string sentence = "Its list of files no longer tells of it, so nothing tells it is whole: it opened as it is.";
    if (opened == eGeneration::kLastSave)
        sentence.append(saveBefore ? " Save keeps this version and the save before." : " Save keeps this version.");
    text.AssignCStr(sentence.c_str());
}

uint8_t cSaveReading::SourceOf(const cDocument& document) const
{
    switch (document.origin)
    {
    case eOrigin::kChanged:
        return kFromChanged;
    case eOrigin::kMIDIFile:
        return kFromMIDIFile;
    case eOrigin::kNowhere:
        return kFromNowhere;
    default:
        if (document.from == mSaves[0])
            return kFromFirst;
        return mFirst && mFirst->IsRead(document.name.c_str()) ? kFromSecondOverChanged : kFromSecond;
    }
}

std::vector<int32_t> cSaveReading::PartsIn(uint8_t sources) const
{
    bool named[kPartCount] = {};
    for (const cDocument& d : mDocuments)
        if (SourceOf(d) & sources)
            named[PartOf(d.name)] = true;
    std::vector<int32_t> parts;
    for (int32_t part = 0; part < kPartCount; ++part)
        if (named[part])
            parts.push_back(part);
    return parts;
}

std::string cSaveReading::PartsFrom(uint8_t sources) const { return ListOf(PartsIn(sources)); }

int32_t cSaveReading::CountPartsFrom(uint8_t sources) const { return int32_t(PartsIn(sources).size()); }

// "The song is", "the sounds are": a list, or a part named in the plural.
bool cSaveReading::ArePlural(uint8_t sources) const
{
    const std::vector<int32_t> parts = PartsIn(sources);
    return parts.size() > 1 || (parts.size() == 1 && parts[0] != kSong);
}
