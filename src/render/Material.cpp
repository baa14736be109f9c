/*
 * Keeps the drawing state of a batch and hands it to the global renderer, and looks materials up
 * by name in a registry that publishes itself through a global pointer. Apply dereferences
 * gRenderer unchecked, so the renderer must exist before anything is drawn.
 */
#include "render/Material.h"

#include "render/Renderer.h"
#include "render/Texture.h"

#include <strings.h>

uint32_t gDefaultMaterialColour = 0xffffffffu;
cMaterial* gDefaultMaterial = nullptr;
cMaterialRegistry* gMaterialRegistry = nullptr;

cMaterial::cMaterial(eBlendMode blend) : colour(gDefaultMaterialColour), blendMode(blend) {}

cMaterial::~cMaterial() { SetTexture(nullptr); }

void cMaterial::SetTexture(cTexture* texture)
{
    if (texture == mTexture)
        return;
    // The new texture gains its reference before the old one loses its own, and mTexture is
    // switched before the release, so it never points at a texture just let go.
    if (texture)
        AddTextureReference(texture);
    cTexture* old = mTexture;
    mTexture = texture;
    if (old)
        ReleaseTextureReference(old);
}

void cMaterial::Apply() const
{
    cRenderer& renderer = *gRenderer;
    if (colour != renderer.colour)
        renderer.SetColour(colour);
    const eCullMode cull = eCullMode(renderFlags & 0xfu);
    if (cull != renderer.cullMode)
        renderer.SetCullMode(cull);
    if (blendMode != renderer.blendMode)
        renderer.SetBlendMode(blendMode);
    if (mTexture != renderer.texture0 || sampling != renderer.sampling0)
        renderer.BindTexture(0, mTexture, sampling);
}

cMaterialRegistry::cMaterialRegistry() { gMaterialRegistry = this; }

cMaterialRegistry::~cMaterialRegistry()
{
    mEntries.clear();
    // A registry constructed later has taken over the global pointer, which must then stay.
    if (gMaterialRegistry == this)
        gMaterialRegistry = nullptr;
}

void cMaterialRegistry::Add(const char* name, cMaterial* material)
{
    mEntries.push_back({cGenStringFixed<32>(name), std::unique_ptr<cMaterial>(material)});
}

cMaterial* cMaterialRegistry::Find(const char* name) const
{
    for (const cEntry& entry : mEntries)
        if (strcasecmp(entry.name.CStr(), name ? name : "") == 0)
            return entry.material.get();
    return nullptr;
}
