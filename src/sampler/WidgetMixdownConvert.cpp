/*
 * Turns a finished mixdown into the chosen format: WAV stays as it is, a single WAV or each stem
 * of a folder becomes an Ogg, or the mixdown is packed into one archive. Run converts the two
 * document paths to native ones, then picks the worker by format and by whether the source is a
 * WAV file. The workers leave their outcome in mResult, mWriteError, mHeldElsewhere and mUnwritten
 * for whoever owns the job. The progress callbacks carry a cancel request back into the encoder or
 * compressor.
 */
#include "sampler/WidgetMixdown.h"

#include <memory>
#include <string>
#include <vector>

#include "audio/WavFile.h"
#include "base/DeletableRoots.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "base/RootPaths.h"
#include "base/StatusText.h"
#include "base/Zip.h"

namespace
{
// Indexed directly by mFormat, so the three Ogg formats must keep enum values that are positions
// in this table.
constexpr int32_t kBitRates[] = {0, 64000, 128000, 256000};

File::cFileSystem* Documents() { return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr; }

// Ignores case, so "Kick.WAV" counts too; Run also uses it to tell a single file from a stem
// folder.
bool IsWavPath(const cGenString& path) { return cGenString::EqualsNoCase(PathGetExtension(path), cGenString("wav")); }

bool ToNative(const cGenString& docPath, cGenString& native)
{
    native.AssignCStr(GetDocumentsFolderPath());
    return PathAppend(native, docPath);
}

void DeleteFromDocuments(const cGenString& path)
{
    if (File::cFileSystem* documents = Documents())
        documents->Delete(path);
}

// The WAV files of a folder, by name; a folder that cannot be listed gives none.
std::vector<std::string> ListWavFiles(const cGenString& folder, int32_t& entries)
{
    std::vector<std::string> names;
    File::cFileSystem* documents = Documents();
    std::unique_ptr<File::cFileSystem::cFileIterator> iterator(documents ? documents->NewIterator(folder) : nullptr);
    // Counts files and folders alike, while the returned list holds just the WAVs; ConvertFolder
    // needs both numbers for its progress.
    entries = 0;
    for (bool found = iterator && iterator->First(); found; found = iterator->Next())
    {
        ++entries;
        if (!iterator->IsFolder() && IsWavPath(cGenString(iterator->GetName())))
            names.emplace_back(iterator->GetName());
    }
    return names;
}
} // namespace

cWidgetMixdown::cJobConvertFormat::cJobConvertFormat(const char* source, const char* target, int32_t format,
                                                     int32_t totalFiles)
    : mFormat(format)
    , mTotalFiles(totalFiles)
{
    mSource.AssignCStr(source);
    mTarget.AssignCStr(target);
}

void cWidgetMixdown::cJobConvertFormat::Run(JobQueue::cJobQueue*)
{
    // Failure is preset, so a path that cannot be built and an unknown format both report it
    // without further code.
    mResult = kResultFailed;
    mEntriesDone = 0;
    mWriteError = 0;
    mUnwritten.Assign(mTarget);
    if (!ToNative(mSource, mAbsoluteSource) || !ToNative(mTarget, mAbsoluteTarget))
        return;
    const bool singleFile = IsWavPath(mSource);
    switch (mFormat)
    {
    case kFormatWav:
        mResult = kResultDone;
        break;
    case kFormatOgg64:
    case kFormatOgg128:
    case kFormatOgg256:
        // A single file goes to the chosen target; stems ignore the target and are written inside
        // the source folder.
        mResult = singleFile ? ConvertWavToOgg(mAbsoluteSource.CStr(), mAbsoluteTarget.CStr(), kBitRates[mFormat])
                             : ConvertFolder(kBitRates[mFormat]);
        break;
    case kFormatZippedWav:
        mResult = ZipMixdownFolder(mSource.CStr(), mTarget.CStr());
        // The WAVs stay when the archive could not be written.
        if (mResult != kResultFailed)
            DeleteFromDocuments(mSource);
        break;
    default:
        break;
    }
    // The encoder and the compressor write safely, so a chosen file that
    // existed stays as it was. A cancelled folder goes whole; a failed one
    // keeps what it could not convert and the stems it did.
    const bool stemOggs = !singleFile && mFormat != kFormatZippedWav && mFormat != kFormatWav;
    if (stemOggs && mResult == kResultCancelled)
        DeleteFromDocuments(mSource);
}

int32_t cWidgetMixdown::cJobConvertFormat::ConvertFolder(int32_t nominalBitRate)
{
    int32_t entries = 0;
    const std::vector<std::string> names = ListWavFiles(mSource, entries);
    // Entries that need no encoding count as done from the start. With 5 entries of which 3 are
    // WAVs this begins at 2 and reaches 5 after the last stem.
    mEntriesDone = entries - int32_t(names.size());
    // Stays the answer when the folder holds no WAV at all or could not be listed.
    int32_t result = kResultFailed;
    for (const std::string& name : names)
    {
        cGenStringFixed<1024> path(mAbsoluteSource);
        if (!PathAppend(path, cGenString(name.c_str())))
            return kResultFailed;
        // The stem's Ogg, beside its WAV, is what a failure names.
        mUnwritten.Assign(mSource);
        PathAppend(mUnwritten, cGenString(name.c_str()));
        PathRemoveExtension(mUnwritten);
        mUnwritten.AppendCString(".ogg");
        result = ConvertWavToOgg(path.CStr(), nullptr, nominalBitRate);
        ++mEntriesDone;
        // The first stem that fails or is cancelled ends the loop, leaving mUnwritten on that
        // stem.
        if (result != kResultDone)
            return result;
    }
    return result;
}

// Encodes one WAV; a null target puts the Ogg beside the source under the same name, so "tom.wav"
// gives "tom.ogg".
int32_t cWidgetMixdown::cJobConvertFormat::ConvertWavToOgg(const char* source, const char* target,
                                                           int32_t nominalBitRate)
{
    cGenStringFixed<1024> destination;
    if (target)
        destination.AssignCStr(target);
    else
    {
        destination.AssignCStr(source);
        PathRemoveExtension(destination);
        destination.AppendCString(".ogg");
    }
    SetStatusText("Encoding '%s'", PathGetFileName(destination).CStr());
    cWavFile reader;
    const int32_t encoded = reader.ConvertToOggWithProgress(source, destination.CStr(), nominalBitRate,
                                                            cDelegate(this, &cJobConvertFormat::OnEncodeProgress),
                                                            &mHeldElsewhere);
    // The WAV goes after a cancel as well as after success; only a failure keeps it, as the one
    // remaining copy of that audio.
    if (encoded == cWavFile::kConvertDone || encoded == cWavFile::kConvertCancelled)
        DeleteFileSafe(source);
    if (encoded == cWavFile::kConvertDone)
        return kResultDone;
    if (encoded == cWavFile::kConvertCancelled)
        return kResultCancelled;
    mWriteError = reader.GetWriteError();
    return kResultFailed;
}

int32_t cWidgetMixdown::cJobConvertFormat::ZipMixdownFolder(const char* source, const char* target)
{
    Zip::cZipCompressor compressor;
    compressor.progress = cDelegate(this, &cJobConvertFormat::OnZipProgress);
    const int32_t packed = compressor.Compress(source, target, &mHeldElsewhere);
    if (packed == Zip::kResultOk)
        return kResultDone;
    if (packed == Zip::kResultCancelled)
        return kResultCancelled;
    mWriteError = compressor.GetWriteError();
    return kResultFailed;
}

// Either the job's own flag or the overlay's stop request is enough; a job without an overlay can
// still be cancelled through mCancel.
bool cWidgetMixdown::cJobConvertFormat::IsCancelRequested() const
{
    return mCancel.load() || (mOverlay && mOverlay->IsStopRequested());
}

// Spreads one file's fraction over the whole job: with 2 entries done, half of the next encoded
// and mTotalFiles at 5, the bar shows (2 + 0.5) / 5 = 0.5. A total of 0 leaves the bar alone
// instead of dividing by it.
void cWidgetMixdown::cJobConvertFormat::OnEncodeProgress(float fraction, bool* cancel)
{
    if (IsCancelRequested())
        *cancel = true;
    else if (mTotalFiles > 0 && mOverlay)
        mOverlay->SetProgress((float(mEntriesDone) + fraction) / float(mTotalFiles));
}

// The compressor's progress already covers the whole archive, so unlike encoding it is passed on
// without scaling.
void cWidgetMixdown::cJobConvertFormat::OnZipProgress(Zip::sProgress* report)
{
    if (IsCancelRequested())
    {
        report->cancel = true;
        return;
    }
    SetStatusText("Adding '%s'", report->text);
    if (mOverlay)
        mOverlay->SetProgress(report->progress);
}
