#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/GenString.h"

// A project folder holds two saves of its documents: a save commits every
// document together, and each one's previous file becomes its ".bak" in the
// same commit, so the ".bak" files are the save before. A load opens one
// save whole where one reads; only where none does are documents of both
// opened together, and then the user is told which came from where.
//
// One reading of the folder: the saves it tries for each document, in
// order, and where each document came from. It words what a load tells
// when it did not open the save asked for, whole.
class cSaveReading
{
public:
    // The documents every save writes beside the packages' own, and the MIDI
    // file that stands in for a song no save holds (saves never write it).
    static constexpr const char* kProjectFile = "Package.prj";
    static constexpr const char* kSongFile = "Package.sng";
    static constexpr const char* kMIDIFile = "Package.mid";

    enum class eSource : int8_t
    {
        kNowhere,
        kLastSave,
        kSaveBefore,
        kAutoSave,
        // Read only where the song of every save tried fails.
        kMIDIFile,
    };

    // Every document from the one save.
    explicit cSaveReading(eSource only);
    // Each document from the first save that reads it, else from the second.
    cSaveReading(eSource first, eSource second);

    int32_t GetSaveCount() const { return mSaveCount; }
    eSource GetSave(int32_t index) const { return mSaves[index]; }
    // The load kind that reads a document of the save (GetLoadSuffixList).
    static int32_t LoadKindOf(eSource save);
    // The suffix of the save's files.
    static const char* SuffixOf(eSource save);
    // The last save for the save before, and the save before for the last.
    static eSource OtherSave(eSource save);

    void Note(const char* document, eSource from);
    // Every document was read from the first save.
    bool IsWhole() const;
    // The document was read, from wherever.
    bool IsRead(const char* document) const;

    // The title of what a load tells when it did not open the save wanted
    // whole.
    static const char* DamagedTitle(eSource wanted);
    // Told when this reading of one save fell short and the other save was
    // opened whole instead.
    void DescribeOtherSaveOpened(cGenString& text) const;
    // Told when this reading took a document from elsewhere than its first
    // save; false, and nothing to tell, when it did not.
    bool DescribeMixture(cGenString& text) const;

private:
    struct cDocument
    {
        std::string name;
        eSource from;
    };

    // The documents that came from one of the sources, as a list for a
    // sentence: "'A', 'B' and 'C'".
    std::string ListFrom(std::initializer_list<eSource> sources) const;
    int32_t CountFrom(std::initializer_list<eSource> sources) const;

    eSource mSaves[2];
    int32_t mSaveCount;
    std::vector<cDocument> mDocuments;
};
