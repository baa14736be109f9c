/*
 * Maps a device class to atlas files and sprite tables, then fills the material and font
 * registries that drawing code looks things up in. SelectTextureProfiles comes before
 * CreateMaterials, which takes addresses of entries in the tables then current. A failed load is
 * reported through the return value, and the remaining materials are still registered.
 */
#include "render/RenderStartup.h"

#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace
{
struct cAtlasFiles
{
    const char* colour;
    uint32_t colourFlags;
    const char* mono;
};

// Class 2 takes its own colour atlas but shares the mono file with the default case, which serves
// every class other than 1 and 2.
cAtlasFiles AtlasFilesFor(int32_t deviceClass)
{
    switch (deviceClass)
    {
    case 1:
        return {"Textures/Tex8888_tablet.pvr", 0, "Textures/Tex8_tablet.pvr"};
    case 2:
        return {"Textures/Tex8888_desktop.pvr", kTextureNoDoubleResolution, "Textures/Tex8.pvr"};
    default:
        return {"Textures/Tex8888.pvr", 0, "Textures/Tex8.pvr"};
    }
}

// Registers a material over an atlas; the material keeps the caller's reference.
bool RegisterAtlasMaterial(const char* name, const char* file, uint32_t flags, const cAtlasSprite* solidFill)
{
    // A null texture is carried through, so the name is registered even when the load fails.
    cTexture* texture = cTexture::Load(file, flags);
    if (texture)
        texture->SetSolidFillSprite(solidFill);
    auto* material = new cMaterial(kBlendAlpha);
    material->SetTexture(texture);
    material->sampling = kSamplingLinear;
    // Released only after SetTexture, so the texture stays referenced throughout the handover.
    if (texture)
        ReleaseTextureReference(texture);
    gMaterialRegistry->Add(name, material);
    return texture != nullptr;
}
} // namespace

void SelectTextureProfiles(int32_t deviceClass)
{
    const char* profile = GetTextureProfileName(deviceClass);
    SelectTex8AtlasTable(profile);
    SelectTex8888AtlasTable(profile);
    SelectInstallerTable(profile);
    SelectFillAtlasTable(profile);
}

bool CreateMaterials(int32_t deviceClass)
{
    new cMaterialRegistry();
    const cAtlasFiles files = AtlasFilesFor(deviceClass);
    bool loaded = RegisterAtlasMaterial("TexturedColour", files.colour, files.colourFlags,
                                        &gTex8888AtlasTable[kTex8888SolidFill]);
    // The &= does not short-circuit: after a failed colour atlas the mono and fill atlases are
    // still loaded, and the result stays false.
    loaded &=
        RegisterAtlasMaterial("TexturedMono", files.mono, kTextureIntensityAsAlpha, &gTex8AtlasTable[kTex8SolidFill]);
    loaded &=
        RegisterAtlasMaterial("Fill", "Textures/Fill.pvr", kTextureIntensityAsAlpha, &gFillAtlasTable[kFillSolidFill]);
    gMaterialRegistry->Add("Untextured", new cMaterial(kBlendOff));
    gMaterialRegistry->Add("UntexturedAlpha", new cMaterial(kBlendAlpha));
    return loaded;
}

bool CreateFonts()
{
    new cFontRegistry();
    return gFontRegistry->Load("Default");
}

void DestroyMaterialsAndFonts()
{
    cResource<cTexture>::DumpAll();
    delete gMaterialRegistry;
    delete gFontRegistry;
}
