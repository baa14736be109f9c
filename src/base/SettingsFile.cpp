/*
 * Loads and stores settings as XML, with the caller's delegate moving the values through a
 * serialiser in either direction. A read tries the file and then its ".bak" generation, and runs
 * the delegate only on one whose root element has opened. A write goes to a safe-write stream,
 * which is committed on closing only if every step before succeeded. Damage found while reading
 * leaves a notice in one shared pointer, which stays until TakeSettingsDamageNotice collects it.
 */
#include "base/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Delegate.h"
#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/SerialiseXML.h"

namespace
{
using tReason = cGenStringFixed<256>;

const char kNoticeBackup[] = "SETTINGS DAMAGED - Using backup";
const char kNoticeDefaults[] = "SETTINGS DAMAGED - Using defaults";

// Null while there is nothing to tell; otherwise it points to one of the two arrays above.
const char* sDamageNotice = nullptr;

void RaiseNotice(const char* notice)
{
    // Compares addresses, not text, so callers must pass the named arrays. A backup notice gives
    // way to a later defaults notice, but not the other way round.
    if (sDamageNotice != kNoticeDefaults)
        sDamageNotice = notice;
}

// An error of 0 means no call left a reason; strerror would describe it as success.
const char* ErrnoText(int error) { return error != 0 ? std::strerror(error) : "unknown reason"; }

// Reads one generation of the file; false with the reason when it cannot.
bool ReadGeneration(File::cFileSystem* documents, const cGenString& path, float version, const cDelegate& body,
                    tReason& reason)
{
    // Cleared so that an error left by some earlier call is not given as the reason.
    errno = 0;
    File::cFile* stream = documents->Open(path, File::kModeRead, 0);
    if (!stream)
    {
        // Kept before Stat, which can change errno.
        const int error = errno;
        File::sFileStatus status;
        // A pipe or a folder at the name is no settings file: the file layer
        // refuses it rather than wait on it.
        if (documents->Stat(path, &status) && !status.IsFile())
            reason.AssignCStr("it is not a regular file");
        else
            reason.Printf("it can't be opened: %s", ErrnoText(error));
        return false;
    }
    bool read = false;
    if (stream->GetRemaining() <= 0)
        reason.AssignCStr("it is empty");
    else
    {
        // Lives in this inner block so that it is destroyed before the stream it uses is closed
        // and deleted.
        Base::cSerialiseXML serialiser(version, stream, 0);
        read = serialiser.Begin();
        // The delegate runs only once the root is open, so a generation that fails to load has
        // changed no value and the backup starts from the same state.
        if (read)
        {
            body.Invoke(&serialiser);
            serialiser.End();
        }
        else if (serialiser.GetDocumentError()[0] != 0)
            reason.Printf("it is not readable XML: %s", serialiser.GetDocumentError());
        else
            reason.AssignCStr("it has no \"Root\" element");
    }
    stream->Close(false);
    delete stream;
    return read;
}

File::cFileSystem* FindDocuments()
{
    return gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
}

void ReportSaveFailure(const char* name, const char* reason)
{
    std::fprintf(stderr, "Couldn't save the settings file \"%s\": %s; the previous file is kept\n", name, reason);
}
} // namespace

eSettingsRead ReadSettingsFile(const char* name, float version, const cDelegate& body)
{
    File::cFileSystem* documents = FindDocuments();
    if (!documents)
        return eSettingsRead::kNoMount;
    const cGenString path = cGenString::ConstructView(name);
    // A missing file ends the read here, even if a backup of it exists; the backup stands in only
    // for a file that is there but unreadable.
    if (!documents->Exists(path))
        return eSettingsRead::kNoFile;
    tReason reason;
    if (ReadGeneration(documents, path, version, body, reason))
        return eSettingsRead::kFile;

    cGenStringFixed<280> backup;
    backup.Printf("%s.bak", name);
    tReason backupReason;
    // A missing backup and an unreadable one end the same way, with the defaults.
    if (documents->Exists(backup) && ReadGeneration(documents, backup, version, body, backupReason))
    {
        std::fprintf(stderr, "The settings file \"%s\" is damaged (%s): using its backup \"%s\"\n", name, reason.CStr(),
                     backup.CStr());
        RaiseNotice(kNoticeBackup);
        return eSettingsRead::kBackup;
    }
    std::fprintf(stderr, "The settings file \"%s\" is damaged (%s) and has no readable backup: using the defaults\n",
                 name, reason.CStr());
    RaiseNotice(kNoticeDefaults);
    return eSettingsRead::kDamaged;
}

bool WriteSettingsFile(const char* name, float version, const cDelegate& body)
{
    File::cFileSystem* documents = FindDocuments();
    if (!documents)
    {
        ReportSaveFailure(name, "there is no documents folder");
        return false;
    }
    errno = 0;
    // With safe writing the previous file stays in place until the commit on closing.
    File::cFile* stream = documents->Open(cGenString::ConstructView(name), File::kModeWrite, File::kFlagSafeWrite);
    if (!stream)
    {
        tReason reason;
        reason.Printf("it can't be created: %s", ErrnoText(errno));
        ReportSaveFailure(name, reason.CStr());
        return false;
    }
    // What fails from here on, a write or the commit, leaves its reason.
    errno = 0;
    Base::cSerialiseXML serialiser(version, stream, 0);
    bool written = serialiser.Begin();
    if (written)
    {
        body.Invoke(&serialiser);
        // False here also covers a value the document could not hold, even when the stream took
        // every byte.
        written = serialiser.End();
    }
    // Read now, since the stream is deleted before the reason is chosen.
    const bool streamFailed = stream->GetErrorFlag() != 0;
    // A save that failed anywhere is not committed.
    const bool closed = stream->Close(!written);
    // Kept before the delete, which may change errno.
    const int error = errno;
    delete stream;
    if (written && closed)
        return true;
    tReason reason;
    // Failure without a stream error means the document lost a value, so errno has nothing to say.
    // A stream error is reported with its errno text, and the last case is a complete file that
    // failed only at the commit.
    if (!written && !streamFailed)
        reason.AssignCStr("not every value could be written");
    else if (closed || streamFailed || documents->GetLastError() != File::kErrorCommitFailed)
        reason.Printf("it couldn't be written: %s", ErrnoText(error));
    else
        reason.Printf("the new file couldn't replace the old one: %s", ErrnoText(error));
    ReportSaveFailure(name, reason.CStr());
    return false;
}

const char* TakeSettingsDamageNotice()
{
    // The notice is handed out once; later calls give null until another damaged file is read. The
    // text is a static array, so the pointer stays valid.
    const char* notice = sDamageNotice;
    sDamageNotice = nullptr;
    return notice;
}
