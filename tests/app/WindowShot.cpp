#include "WindowShot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "QuietXErrors.h"

namespace
{
// A channel's 8 bits from a pixel, by the visual's mask of it.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255 / top);
}

// The image's pixels as RGB bytes, rows from the top. A true-colour image of
// 32-bit pixels with 8-bit channels (the display's) is read in place; any
// other pixel by pixel.
std::vector<uint8_t> RgbOf(XImage& image)
{
    std::vector<uint8_t> rgb(size_t(image.width) * size_t(image.height) * 3);
    const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
                        image.green_mask == 0xff00 && image.blue_mask == 0xff;
    uint8_t* out = rgb.data();
    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = reinterpret_cast<const uint8_t*>(image.data) + size_t(y) * size_t(image.bytes_per_line);
        for (int x = 0; x < image.width; ++x, out += 3)
        {
            if (direct)
            {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4];
                continue;
            }
            const unsigned long pixel = XGetPixel(&image, x, y);
            out[0] = Channel(pixel, image.red_mask);
            out[1] = Channel(pixel, image.green_mask);
            out[2] = Channel(pixel, image.blue_mask);
        }
    }
    return rgb;
}
} // namespace

// The segment the server writes a window's pixels into, made for one size
// and visual, and made again when the window's change.
struct cWindowShot::cShared
{
    explicit cShared(Display* connection) : connection(connection) {}
    ~cShared() { Free(); }

    // The window's pixels read into the segment; null where they could not be.
    XImage* Read(Window window, const XWindowAttributes& attributes)
    {
        if (!Fits(attributes))
        {
            Free();
            Make(attributes);
        }
        return image && XShmGetImage(connection, window, image, 0, 0, AllPlanes) ? image : nullptr;
    }

    bool Fits(const XWindowAttributes& attributes) const
    {
        return image && image->width == attributes.width && image->height == attributes.height &&
               visual == attributes.visual && image->depth == attributes.depth;
    }

    void Make(const XWindowAttributes& attributes)
    {
        image = XShmCreateImage(connection, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &segment,
                                unsigned(attributes.width), unsigned(attributes.height));
        if (!image)
            return;
        visual = attributes.visual;
        segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
        segment.shmaddr = segment.shmid < 0 ? reinterpret_cast<char*>(-1)
                                            : static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(connection, &segment);
        XSync(connection, False);
        // Removed as soon as both sides let go of it, however the trial ends.
        if (segment.shmid >= 0)
            shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached)
        {
            Free();
            return;
        }
        image->data = segment.shmaddr;
    }

    void Free()
    {
        if (attached)
        {
            XShmDetach(connection, &segment);
            XSync(connection, False);
        }
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment.shmaddr);
        // An image of shared memory frees only itself.
        if (image)
            XDestroyImage(image);
        image = nullptr;
        segment = {};
        attached = false;
    }

    Display* const connection;
    XShmSegmentInfo segment = {};
    XImage* image = nullptr;
    Visual* visual = nullptr;
    bool attached = false;
};

cWindowShot::cWindowShot(std::string display, std::string authority)
    : mConnection(std::move(display), std::move(authority))
{
}

// The segment goes before the connection it was attached through.
cWindowShot::~cWindowShot()
{
    const cQuietXErrors quiet;
    mShared.reset();
}

cScreenshot cWindowShot::Take(const std::string& window)
{
    Display* connection = mConnection.Open();
    if (!connection)
        return {};
    const cQuietXErrors quiet;
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    XWindowAttributes attributes;
    if (id == 0 || !XGetWindowAttributes(connection, id, &attributes))
        return {};
    if (!mShared && mSharing && XShmQueryExtension(connection))
        mShared = std::make_unique<cShared>(connection);
    if (XImage* shared = mShared ? mShared->Read(id, attributes) : nullptr)
        return cScreenshot::FromRgb(shared->width, shared->height, RgbOf(*shared));
    XImage* image =
        XGetImage(connection, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    // Read over the connection where the shared segment could not be: the
    // server shares none with this process.
    if (mShared)
    {
        mShared.reset();
        mSharing = false;
    }
    cScreenshot shot = cScreenshot::FromRgb(image->width, image->height, RgbOf(*image));
    XDestroyImage(image);
    return shot;
}
