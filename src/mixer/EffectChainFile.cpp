/*
 * Reads and writes one rack body as an XML document. Both functions keep the serialiser in an
 * inner block, so that it is destroyed before the stream it works on is closed and deleted. Load
 * leaves the exchange of effects to LoadDetached, and Save commits its file only if every earlier
 * step succeeded.
 */
#include "mixer/EffectChainFile.h"

#include <cerrno>

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/GenString.h"
#include "base/SerialiseXML.h"
#include "mixer/EffectRack.h"

namespace EffectChainFile
{
bool Load(File::cFileSystem* files, const char* path, cEffectRack& rack)
{
    File::cFile* stream = files ? files->Open(cGenString::ConstructView(path), File::kModeRead, 0) : nullptr;
    if (!stream)
        return false;
    bool loaded = false;
    {
        Base::cSerialiseXML serialiser(kVersion, stream, 0);
        if (serialiser.Begin())
        {
            loaded = rack.LoadDetached(serialiser);
            serialiser.End();
        }
    }
    stream->Close(false);
    delete stream;
    return loaded;
}

bool Save(File::cFileSystem* files, const char* path, cEffectRack& rack, int* writeError)
{
    int cause = 0;
    if (!writeError)
        writeError = &cause;
    *writeError = 0;
    // Each failure's cause is read at once, before anything else can set it.
    errno = 0;
    File::cFile* stream = files ? files->Open(cGenString::ConstructView(path), File::kModeWrite, File::kFlagSafeWrite)
                                : nullptr;
    if (!stream)
    {
        *writeError = files ? errno : 0;
        return false;
    }
    bool written = false;
    {
        Base::cSerialiseXML serialiser(kVersion, stream, 0);
        if (serialiser.Begin())
        {
            const bool body = rack.Serialise(serialiser);
            // End stands first in the condition so that the document is finished even when the
            // body failed.
            written = serialiser.End() && body;
        }
    }
    written = written && stream->GetErrorFlag() == 0;
    // A save that failed anywhere is not committed.
    if (!stream->Close(!written))
    {
        *writeError = errno;
        written = false;
    }
    delete stream;
    return written;
}
} // namespace EffectChainFile
