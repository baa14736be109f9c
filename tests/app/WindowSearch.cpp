#include "WindowSearch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

#include "QuietXErrors.h"

namespace
{
// A text property of the window as its bytes, whatever its encoding; empty
// where it has none (or the window is gone).
std::string TextProperty(Display* connection, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(connection, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &left,
                           &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

// The first viewable window under the parent, itself included, whose title
// (the window manager's or the older one) holds the text; 0 where none does.
Window FindUnder(Display* connection, Window parent, const std::string& title, Atom netName)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection, parent, &attributes) || attributes.map_state != IsViewable)
        return 0;
    for (const Atom name : {netName, Atom(XA_WM_NAME)})
        if (TextProperty(connection, parent, name).find(title) != std::string::npos)
            return parent;
    Window root = 0, above = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection, parent, &root, &above, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindUnder(connection, children[i], title, netName);
    if (children)
        XFree(children);
    return found;
}
} // namespace

cWindowSearch::cWindowSearch(std::string display, std::string authority)
    : mConnection(std::move(display), std::move(authority))
{
}

std::string cWindowSearch::FindShown(const std::string& title)
{
    Display* connection = mConnection.Open();
    if (!connection)
        return "";
    // A window may go between the tree's listing and the look at it.
    const cQuietXErrors quiet;
    const Window found =
        FindUnder(connection, DefaultRootWindow(connection), title, XInternAtom(connection, "_NET_WM_NAME", False));
    return found ? std::to_string(found) : "";
}
