#include "project/SaveReading.h"

#include "base/SafeWrite.h"

namespace
{
using eSource = cSaveReading::eSource;

const char* NameOf(eSource save) { return save == eSource::kSaveBefore ? "the save before" : "the last save"; }

// The save opened in place of the one named first in the sentence.
const char* InsteadOf(eSource save) { return save == eSource::kSaveBefore ? "the save before it" : "the last save"; }

const char* Verb(int32_t count, const char* one, const char* more) { return count > 1 ? more : one; }
} // namespace

cSaveReading::cSaveReading(eSource only) : mSaves{only, only}, mSaveCount(1) {}

cSaveReading::cSaveReading(eSource first, eSource second) : mSaves{first, second}, mSaveCount(2) {}

int32_t cSaveReading::LoadKindOf(eSource save)
{
    switch (save)
    {
    case eSource::kSaveBefore:
        return kLoadBackupOnly;
    case eSource::kAutoSave:
        return kLoadAutoSave;
    default:
        return kLoadExact;
    }
}

const char* cSaveReading::SuffixOf(eSource save) { return GetLoadSuffixList(LoadKindOf(save))[0]; }

eSource cSaveReading::OtherSave(eSource save)
{
    return save == eSource::kSaveBefore ? eSource::kLastSave : eSource::kSaveBefore;
}

void cSaveReading::Note(const char* document, eSource from) { mDocuments.push_back({document, from}); }

bool cSaveReading::IsWhole() const { return CountFrom({mSaves[0]}) == int32_t(mDocuments.size()); }

bool cSaveReading::IsRead(const char* document) const
{
    for (const cDocument& d : mDocuments)
        if (d.name == document)
            return d.from != eSource::kNowhere;
    return false;
}

const char* cSaveReading::DamagedTitle(eSource wanted)
{
    return wanted == eSource::kSaveBefore ? "Save Before Damaged" : "Last Save Damaged";
}

void cSaveReading::DescribeOtherSaveOpened(cGenString& text) const
{
    const int32_t damaged = CountFrom({eSource::kNowhere});
    text.Printf("%s of %s %s damaged: %s was opened.", ListFrom({eSource::kNowhere}).c_str(), NameOf(mSaves[0]),
                Verb(damaged, "is", "are"), InsteadOf(OtherSave(mSaves[0])));
}

bool cSaveReading::DescribeMixture(cGenString& text) const
{
    const int32_t other = mSaveCount > 1 ? CountFrom({mSaves[1]}) : 0;
    const bool midi = CountFrom({eSource::kMIDIFile}) > 0;
    if (other == 0 && !midi)
        return false;
    std::string opened;
    if (other > 0)
        opened.append(ListFrom({mSaves[1]})).append(" of ").append(NameOf(mSaves[1]));
    if (midi)
        opened.append(opened.empty() ? "'" : " and '").append(kMIDIFile).append("'");
    const std::string missing = ListFrom({eSource::kNowhere});
    const std::initializer_list<eSource> elsewhere = {mSaves[1], eSource::kMIDIFile, eSource::kNowhere};
    text.Printf("%s of %s %s damaged: %s %s opened with the rest%s%s.", ListFrom(elsewhere).c_str(), NameOf(mSaves[0]),
                Verb(CountFrom(elsewhere), "is", "are"), opened.c_str(), Verb(other + (midi ? 1 : 0), "was", "were"),
                missing.empty() ? "" : ", without ", missing.c_str());
    return true;
}

std::string cSaveReading::ListFrom(std::initializer_list<eSource> sources) const
{
    std::vector<const std::string*> names;
    for (const cDocument& d : mDocuments)
        for (eSource source : sources)
            if (d.from == source)
                names.push_back(&d.name);
    std::string list;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            list.append(i + 1 == names.size() ? " and " : ", ");
        list.append("'").append(*names[i]).append("'");
    }
    return list;
}

int32_t cSaveReading::CountFrom(std::initializer_list<eSource> sources) const
{
    int32_t count = 0;
    for (const cDocument& d : mDocuments)
        for (eSource source : sources)
            count += d.from == source ? 1 : 0;
    return count;
}
