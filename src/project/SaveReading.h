#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/GenString.h"
#include "base/SaveGeneration.h"
#include "project/DocumentNames.h"

struct cSaveVersions;
struct sSaveVersion;

// A project folder holds two saves of its documents: a save commits every
// document together, and each one's previous file becomes its ".bak" in the
// same commit, so the ".bak" files are the save before. A load opens one
// save whole where one reads; only where none does are documents of both
// opened together, and then the user is told which part of the project came
// from where.
//
// One reading of the folder: the saves it tries for each document, in
// order, and where each document came from. A document its save's record
// tells is not as that save wrote it (SaveVersions.h) is read only after
// every save's that is, and counts as changed: never as whole. It words
// what a load tells when it did not open the save asked for, whole: in the
// parts of the project the user knows (the song, the sounds, the project's
// settings), what of the last save was lost or changed, and that Save keeps
// what opened; or, where no save holds a bank, what plays in its place.
class cSaveReading
{
public:
    // The documents every save writes beside the packages' own, and the MIDI
    // file that stands in for a song no save holds (saves never write it).
    static constexpr const char* kProjectFile = kProjectFileName;
    static constexpr const char* kSongFile = kSongFileName;
    static constexpr const char* kMIDIFile = kMIDIFileName;

    // Every document from the one save.
    explicit cSaveReading(eGeneration only);
    // Each document from the first save that reads it, else from the second.
    cSaveReading(eGeneration first, eGeneration second);

    int32_t GetSaveCount() const { return mSaveCount; }
    eGeneration GetSave(int32_t index) const { return mSaves[index]; }
    // The last save for the save before, and the save before for the last.
    static eGeneration OtherSave(eGeneration save);

    // What the folder's records tell of its saves' documents; without them
    // every document counts as its save wrote it.
    void KnowVersions(const cSaveVersions& versions) { mVersions = &versions; }
    // What a reading of the first save alone read: a document that read
    // there, taken from the second save as it was not as written, is told
    // as changed, never as damaged.
    void KnowFirstReading(const cSaveReading& first) { mFirst = &first; }
    // The documents a save writes that the version does not hold, as its
    // manifest names what it holds: no file of them is tried, whatever lies
    // beside it.
    void KnowNotHeld(const std::vector<std::string>& documents) { mNotHeld = documents; }
    // One save's file of a document to try, and whether that save's record
    // tells it changed since.
    struct sTry
    {
        eGeneration save;
        bool changed;
    };
    // The tries for the document, in order: each save's file that is as
    // written, then each that is not.
    std::vector<sTry> TriesFor(const char* document) const;

    // The document was read from the save, changed since where the try was.
    void Note(const char* document, eGeneration from, bool changed = false);
    // The song came from the MIDI file, as no save's song read.
    void NoteMIDIFile(const char* document);
    // No save read the document.
    void NoteMissing(const char* document);
    // The first save's file of a document was written by a newer version:
    // what this version would open instead is no save of the user's.
    void NoteNewer() { mNewer = true; }
    bool IsNewer() const { return mNewer; }
    // Every document was read from the first save, as it wrote it.
    bool IsWhole() const;
    // The document was read, from wherever.
    bool IsRead(const char* document) const;

    // The title of what a load tells when it did not open the save wanted
    // whole, and of a save that opened as it is, changed.
    static const char* DamagedTitle(eGeneration wanted);
    static const char* ChangedTitle(eGeneration opened);
    // Told where a save opened as it is though a record names some of its
    // documents otherwise (SaveVersions.h): its own, that those changed
    // since it was saved; only another, that nothing tells it is whole; and,
    // for the last save, what Save keeps (the save before too, where there
    // is one). The title, or null, and nothing to tell, where neither.
    static const char* DescribeTold(eGeneration opened, const sSaveVersion& save, bool saveBefore, cGenString& text);
    // The title of what this reading tells: "damaged" only where a document
    // did not read from the save wanted, "changed" where every one read.
    const char* Title() const;
    // Told when this reading of one save fell short and the other save was
    // opened whole instead.
    void DescribeOtherSaveOpened(cGenString& text) const;
    // Told when this reading took a document from elsewhere than its first
    // save; false, and nothing to tell, when it did not.
    bool DescribeMixture(cGenString& text) const;
    // Told when a bank of this reading read from no save and nothing stood
    // in for it: what plays in its place; false when none was left out.
    bool DescribeBankLeftOut(cGenString& text) const;

private:
    enum class eOrigin : uint8_t
    {
        kSave,
        kChanged,
        kMIDIFile,
        kNowhere,
    };
    struct cDocument
    {
        std::string name;
        eOrigin origin;
        eGeneration from;
    };

    // Where a document came from, as a bit of the sets below.
    enum : uint8_t
    {
        kFromFirst = 1,
        kFromSecond = 2,
        kFromMIDIFile = 4,
        kFromNowhere = 8,
        kFromChanged = 16,
        // From the second save, where the first save's read but is not as
        // written.
        kFromSecondOverChanged = 32,
        kFromOther = kFromSecond | kFromSecondOverChanged,
        // Not read from the save wanted, as it did not read.
        kDamaged = kFromSecond | kFromMIDIFile | kFromNowhere,
        // Not as the save wanted wrote it, though it may read.
        kNotAsWritten = kFromChanged | kFromSecondOverChanged,
    };
    uint8_t SourceOf(const cDocument& document) const;
    // The parts of the project (the song, the sounds, the project's
    // settings) whose documents came from one of the sources, as a list for
    // a sentence, each part once: "the song and the sounds".
    std::vector<int32_t> PartsIn(uint8_t sources) const;
    std::string PartsFrom(uint8_t sources) const;
    int32_t CountPartsFrom(uint8_t sources) const;
    bool ArePlural(uint8_t sources) const;
    // What the load tells: which parts of the save wanted were damaged, what
    // opened in their place, and what of the last save that cost.
    void Describe(const char* opened, const char* lost, cGenString& text) const;
    void DescribeChanged(bool saveBefore, cGenString& text) const;
    static void DescribeUntold(eGeneration opened, bool saveBefore, cGenString& text);

    eGeneration mSaves[2];
    int32_t mSaveCount;
    bool mNewer = false;
    const cSaveVersions* mVersions = nullptr;
    std::vector<std::string> mNotHeld;
    const cSaveReading* mFirst = nullptr;
    std::vector<cDocument> mDocuments;
};
