/*
 * Opens a document through the "Doc" file system and reads it just far enough to tell whether it
 * would load. Each check returns at its first fault by way of the fault's Set, which gives false,
 * so the caller's fault is written only on failure. A newer format is told apart from damage.
 */
#include "project/DocumentCheck.h"

#include <memory>
#include <vector>

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/SerialiseXML.h"
#include "sequencer/SongFileCheck.h"

namespace
{
std::unique_ptr<File::cFile> OpenToRead(const cGenString& path)
{
    // Null without a registry or a "Doc" mount, which the callers report as a file that does not
    // open.
    File::cFileSystem* documents = gFileSystemRegistry ? gFileSystemRegistry->FindFileSystem("Doc") : nullptr;
    return std::unique_ptr<File::cFile>(documents ? documents->Open(path, File::kModeRead, 0) : nullptr);
}
} // namespace

bool ProjectFileReads(const cGenString& path, sDocumentFault& fault)
{
    const std::unique_ptr<File::cFile> stream = OpenToRead(path);
    if (!stream)
        return fault.Set("The project file could not be opened.", "its project file is missing");
    Base::cSerialiseXML reader(kProjectFileVersion, stream.get(), 0);
    if (!reader.Begin())
        return fault.Set("The project file is corrupted.", "its project file is damaged");
    // 6.0 itself passes; anything above is refused before its nodes are looked for, so it is not
    // called damaged.
    if (reader.GetReadVersion() > kProjectFileVersion)
        return fault.Set("This project was saved with a newer version of Quilwright.", "a newer version saved it",
                         true);
    if (!reader.BeginNode("Instruments", false))
        return fault.Set("The project file is corrupted.", "its project file is damaged");
    return true;
}

bool SongFileReads(const cGenString& path, sDocumentFault& fault)
{
    const std::unique_ptr<File::cFile> stream = OpenToRead(path);
    // With no stream, -1 takes the same way out as a short read; a length of 0 is not refused by
    // its size.
    const int length = stream ? stream->GetLength() : -1;
    std::vector<uint8_t> bytes(size_t(length > 0 ? length : 0));
    if (length < 0 || stream->Read(bytes.data(), length) != length)
        return fault.Set("The song file could not be opened.", "its song is missing");
    File::cFileMemoryRead memory(bytes.data(), length);
    const cSongFileCheck::eResult result = cSongFileCheck(memory).Check();
    if (result == cSongFileCheck::eResult::kSound)
        return true;
    const bool newer = result == cSongFileCheck::eResult::kNewerVersion;
    return fault.Set(cSongFileCheck::GetMessage(result), newer ? "a newer version saved it" : "its song is damaged",
                     newer);
}
