/*
 * Loads textures from the "Res" file system and shares them by name through one process-wide map.
 * A resource enters the map in its constructor and leaves it in its destructor, so it is the
 * callers' references that keep a texture alive. Load asks Find first, and only when the name is
 * not live does it read the image and create the device texture. A texture obtained from Load or
 * Find has to be given back with ReleaseTextureReference.
 */
#include "render/Texture.h"

#include "base/File.h"
#include "base/FileSystem.h"
#include "base/FileSystemRegistry.h"
#include "base/PathUtils.h"
#include "render/DeviceTexture.h"
#include "render/PVRImage.h"
#include "render/Renderer.h"

#include <cstring>
#include <map>
#include <memory>
#include <strings.h>

namespace
{
// A null name compares as an empty one, since strcmp must not be given null.
struct cNameLess
{
    // strcmp compares as unsigned bytes, which is the order the map keeps.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a ? a : "", b ? b : "") < 0; }
};

using tTextureMap = std::map<const char*, cResource<cTexture>*, cNameLess>;

tTextureMap& TextureMap()
{
    static tTextureMap map;
    return map;
}

// The "_x2" file beside a name, used on double-resolution displays.
cGenStringFixed<260> DoubleResolutionPath(const cGenString& name, const cGenString& extension)
{
    cGenStringFixed<260> path(name);
    PathRemoveExtension(path);
    path.AppendCString("_x2.");
    path.Append(extension);
    return path;
}

std::unique_ptr<cPVRImage> ReadImage(File::cFileSystem& fileSystem, const cGenString& path, const cGenString& extension,
                                     uint32_t flags)
{
    File::cFile* file = fileSystem.Open(path, File::kModeRead, 0);
    if (!file)
        return nullptr;
    std::unique_ptr<cPVRImage> image;
    // Any other extension gives a null image, which makes Load return null.
    if (strcasecmp(extension.CStr(), "pvr") == 0)
        image = ReadPVRImage(*file, flags);
    file->Close(false);
    delete file;
    return image;
}
} // namespace

template <class T>
cResource<T>::cResource(const char* name) : mName(name)
{
    // The key points into mName, so the entry must go before the resource does. If the name is
    // already there, emplace keeps the first entry.
    TextureMap().emplace(mName.CStr(), this);
}

template <class T>
cResource<T>::~cResource()
{
    tTextureMap& map = TextureMap();
    const auto found = map.find(mName.CStr());
    // A second resource of the same name was not registered and must not remove the first one's
    // entry.
    if (found != map.end() && found->second == this)
        map.erase(found);
    else
        DumpAll();
}

template <class T>
cResource<T>* cResource<T>::Lookup(const char* name)
{
    const tTextureMap& map = TextureMap();
    const auto found = map.find(name);
    return found == map.end() ? nullptr : static_cast<cResource<T>*>(found->second);
}

template <class T>
void cResource<T>::DumpAll()
{
    // Nothing is listed: this program keeps no diagnostic output.
}

template class cResource<cTexture>;

cTexture::cTexture(const char* name, cDeviceTexture* deviceTexture)
    : cResource<cTexture>(name)
    , mDeviceTexture(deviceTexture)
{
}

cTexture::~cTexture() { delete mDeviceTexture; }

void AddTextureReference(cTexture* texture) { texture->AddRef(); }

void ReleaseTextureReference(cTexture* texture) { texture->Release(); }

cTexture* cTexture::Find(const char* name)
{
    auto* texture = static_cast<cTexture*>(Lookup(name));
    if (texture)
        AddTextureReference(texture);
    return texture;
}

cTexture* cTexture::Load(const char* name, uint32_t flags)
{
    // The flags have no effect on a texture that is already live.
    if (cTexture* loaded = Find(name))
        return loaded;
    if (!gRenderer || !gFileSystemRegistry)
        return nullptr;
    File::cFileSystem* res = gFileSystemRegistry->FindFileSystem("Res", nullptr);
    if (!res)
        return nullptr;

    const cGenString nameText(name);
    const cGenString extension = PathGetExtension(nameText);
    cGenStringFixed<260> path(name);
    if (!(flags & kTextureNoDoubleResolution) && gRenderer->displayScale == 2.0f)
    {
        const cGenStringFixed<260> variant = DoubleResolutionPath(nameText, extension);
        if (res->Exists(variant))
            path = variant;
    }

    const std::unique_ptr<cPVRImage> image = ReadImage(*res, path, extension, flags);
    if (!image)
        return nullptr;
    // Registered under the requested name, not the variant's path, so the next Load of button.pvr
    // finds it even if button_x2.pvr was read.
    return new cTexture(name, gRenderer->CreateDeviceTexture(*image));
}
