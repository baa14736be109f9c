/*
 * Runs the unpacking as a job and draws its progress as a page. The constructor fills in the job
 * and queues it; the extractor then reports through the job's delegate to the page's OnProgress.
 * The entry name and fraction cross between the threads under mLock, and Draw works on copies of
 * them. Once the job's state reads finished, Draw counts frames until it sets mDone.
 */
#include "project/ui/WidgetInstaller.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "base/FrameRequest.h"
#include "base/RootPaths.h"
#include "base/Zip.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/RenderStates.h"
#include "render/TextBatch.h"
#include "render/Texture.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetManager.h"

namespace
{
enum : int
{
    kCornerImage = 0,
    kOutlineFrame = 1,
    kMainPicture = 2,
    kBackground = 3,
    kProgressBar = 4,
};

constexpr uint32_t kTextColour = 0xffb4b4b4u;
constexpr uint32_t kLoadForTablets = 2;

// The enum values above index this table, so their numbers must match the order of its sprites.
const cAtlasSprite& Sprite(int index) { return gInstallerTable[index]; }
} // namespace

void cWidgetInstaller::cJobInstaller::Run(JobQueue::cJobQueue*)
{
    const std::string& archive = archivePath;
    void* handle = Zip::OpenArchiveForReading(archive.c_str());
    if (!handle)
    {
        std::fprintf(stderr, "Installer: cannot open %s\n", archive.c_str());
        return;
    }
    Zip::cZipExtractor extractor{};
    extractor.progress = cDelegate(this, &cJobInstaller::OnProgress);
    // Files the user already has, edited or not, are kept, and so is what
    // lies in a project another run holds (the documents' gate).
    const int32_t result = extractor.ExtractAll(handle, GetDocumentsFolderPath(), false);
    Zip::CloseArchiveForReading(handle);
    // Both results are stored before Run returns. Files left out for a held project take
    // precedence in the message below, whatever the result code was.
    success = result == Zip::kResultOk;
    heldElsewhere = extractor.heldElsewhere;
    if (!heldElsewhere.empty())
        std::fprintf(stderr, "Installer: left out the files for %s, which another Quilwright window has open\n",
                     heldElsewhere.c_str());
    else if (!success)
        std::fprintf(stderr, "Installer: unpacking %s into %s failed (%d)\n", archive.c_str(), GetDocumentsFolderPath(),
                     int(result));
}

void cWidgetInstaller::cJobInstaller::OnProgress(Zip::sProgress* progress)
{
    // Without a delegate the unpacking goes on unreported.
    if (!mProgress.IsEmpty())
        mProgress.Invoke(progress->text, progress->progress);
}

cWidgetInstaller::cWidgetInstaller(const char* archive) : mMaterial(std::make_unique<cMaterial>(kBlendAlpha))
{
    mJob.archivePath = archive ? archive : "";
    SetName("Installer");
    const bool phone = GetDisplayMetrics().deviceClass == kDeviceClassPhone;
    // The scale goes with the texture chosen below: sprite sizes are in table units and are
    // doubled when the x2 texture is used.
    mScale = phone ? 1.0f : 2.0f;
    if (cTexture* texture =
            cTexture::Load(phone ? "Textures/Installer.pvr" : "Textures/Installer_x2.pvr", phone ? 0 : kLoadForTablets))
    {
        // The material is given the texture before the reference from Load is let go.
        mMaterial->SetTexture(texture);
        ReleaseTextureReference(texture);
    }
    mEntryFont.Select(GetTextSize(kTextSizeToggle));
    // The path and the delegate must both be in place before the job is queued, since a worker may
    // start it at once.
    mJob.SetProgressDelegate(cDelegate(this, &cWidgetInstaller::OnProgress));
    // Without a worker the unpacking runs here; the page then counts its frames at once.
    if (!JobQueue::gJobQueue || !JobQueue::gJobQueue->AddJob(&mJob))
        JobQueue::RunJob(&mJob, nullptr);
}

// The job holds this page: a page released early waits for the unpacking.
cWidgetInstaller::~cWidgetInstaller()
{
    while (mJob.mState.load() != JobQueue::cJob::kStateFinished && JobQueue::gJobQueue &&
           JobQueue::gJobQueue->GetPendingCount() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void cWidgetInstaller::OnProgress(const char* entry, float fraction)
{
    // Name and fraction change under one lock, so a reader never meets a half-written name.
    cScopedLock lock(&mLock);
    mEntryName.AssignCStr(entry ? entry : "");
    // NaN needs its own test because clamp would let it through, and it would then reach the bar's
    // width.
    mProgress = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
}

float cWidgetInstaller::GetProgress()
{
    cScopedLock lock(&mLock);
    return mProgress;
}

void cWidgetInstaller::GetEntryName(cGenString& out)
{
    cScopedLock lock(&mLock);
    out.Assign(mEntryName);
}

// A box centred in the parent, the main picture's width across and as tall
// as the screen's shape asks.
void cWidgetInstaller::OnLayout()
{
    cWidget* parent = GetParent();
    // Without a parent the page lays itself out inside its own present rectangle.
    const cRect area = parent ? parent->GetRect() : GetRect();
    const cRect& screen = cWidgetManager::GetInstance()->GetScreenRect();
    const float parentWidth = area.xMax - area.xMin, parentHeight = area.yMax - area.yMin;
    const float pictureWidth = Sprite(kMainPicture).width * mScale;
    // Twice the unscaled picture height, which at scale 2 is exactly the height the picture is
    // drawn at.
    const float least = std::round(2.0f * Sprite(kMainPicture).height);
    const float width = std::min(pictureWidth, parentWidth);
    const float screenWidth = std::max(screen.xMax - screen.xMin, 1.0f);
    // The box takes the screen's proportions: with a picture 600 wide on a 1024 by 768 screen the
    // height is 768 * 600 / 1024 = 450. The screen width above is held to at least 1 to keep the
    // division valid.
    float height = std::round((screen.yMax - screen.yMin) * pictureWidth / screenWidth);
    height = std::max(height, least);
    // The parent limits the height only if the least height fits in it. With a least of 400 in a
    // parent 300 high, the box stays at 400 or more and overhangs equally above and below.
    if (least <= parentHeight)
        height = std::min(height, parentHeight);
    SetAnchors(kAnchorsAbsoluteRect, std::round(area.xMin + (parentWidth - width) * 0.5f),
               std::round(area.yMin + (parentHeight - height) * 0.5f), width, height);
    UpdateRect();
}

void cWidgetInstaller::DrawSprite(cDrawList& list, int index, float x0, float y0, float x1, float y1)
{
    const cAtlasSprite& sprite = Sprite(index);
    list.DrawQuad({std::round(x0), std::round(y0), std::round(x1), std::round(y1)}, {sprite.u0, sprite.v0},
                  {sprite.u1, sprite.v1}, 0xffffffffu, 0);
}

// The outline keeps its corners at their own size; only its sides stretch.
void cWidgetInstaller::DrawFrame(cDrawList& list, float x0, float y0, float x1, float y1)
{
    const cAtlasSprite& sprite = Sprite(kOutlineFrame);
    // Half of the sprite's width, but no more than half of the box either way, so opposite corners
    // never overlap in a small box.
    const float corner = std::min({sprite.width * 0.5f * mScale, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    const float um = (sprite.u0 + sprite.u1) * 0.5f, vm = (sprite.v0 + sprite.v1) * 0.5f;
    const float xs[4] = {x0, x0 + corner, x1 - corner, x1}, ys[4] = {y0, y0 + corner, y1 - corner, y1};
    // The two middle coordinates are equal, so a side's quad repeats the texels of the sprite's
    // centre line along its length, while each corner shows its own quarter of the sprite.
    const float us[4] = {sprite.u0, um, um, sprite.u1}, vs[4] = {sprite.v0, vm, vm, sprite.v1};
    // Nine cells less the middle one: eight quads, which leave the page's content uncovered.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != 1 || column != 1)
                list.DrawQuad(
                    {std::round(xs[column]), std::round(ys[row]), std::round(xs[column + 1]), std::round(ys[row + 1])},
                    {us[column], vs[row]}, {us[column + 1], vs[row + 1]}, 0xffffffffu, 0);
}

bool cWidgetInstaller::Draw(cDrawList& list)
{
    const cRect& rect = GetRect();
    const float x0 = rect.xMin, y0 = rect.yMin, x1 = rect.xMax, y1 = rect.yMax;
    const float s = mScale;
    cGenStringFixed<260> entry;
    GetEntryName(entry);
    const float progress = GetProgress();
    const cAtlasSprite& corner = Sprite(kCornerImage);
    const cAtlasSprite& picture = Sprite(kMainPicture);
    const cAtlasSprite& bar = Sprite(kProgressBar);
    // The bar's top lies 11 units above the bottom edge and the entry's text ends 6 above that: at
    // scale 2, 22 and 34 pixels from the bottom.
    const float barTop = y1 - 11.0f * s;
    {
        cScopedMaterial material(list, mMaterial.get());
        // The quads share one material and are issued back to front, so the background must come
        // first and the outline last.
        DrawSprite(list, kBackground, x0, y0, x1, y1);
        const float pictureTop = y0 + 0.175f * (y1 - y0);
        DrawSprite(list, kMainPicture, x0, pictureTop, x0 + picture.width * s, pictureTop + picture.height * s);
        DrawSprite(list, kCornerImage, x1 - corner.width * s, y1 - corner.height * s, x1, y1);
        // The full length leaves 10 at each end and stops short of the corner image. In a box 600
        // wide with a corner drawn 60 wide that is 520, so a progress of 0.5 gives 260.
        const float barWidth = (x1 - x0 - 20.0f - corner.width * s) * progress;
        DrawSprite(list, kProgressBar, x0 + 10.0f, barTop, x0 + 10.0f + barWidth, barTop + bar.height * s);
        DrawFrame(list, x0 - 2.0f, y0 - 2.0f, x1 + 2.0f, y1 + 2.0f);
    }
    cTextBatch& text = list.GetTextBatch();
    text.DrawTextAligned(x0 + 10.0f, barTop - 6.0f * s, list.depth, mEntryFont, kTextColour, kTextAlignBottom,
                         entry.CStr());
    // The counter moves only after the job has finished, because the state is tested first. With a
    // limit of 120, the 121st such frame sets mDone.
    if (mJob.mState.load() == JobQueue::cJob::kStateFinished && ++mFramesFinished > kFramesAfterJob)
        mDone = true;
    // The bar follows the job, and the page stays its frames after it.
    if (!mDone)
        RequestFrame();
    return false;
}
