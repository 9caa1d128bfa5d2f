/*
 * Copies the pixels of an X window into a Screenshot and writes a Screenshot out as a binary PPM.
 * grabWindow asks the server for the window's size, fetches an image of that size and passes each
 * pixel through channel, once per colour mask. Meanwhile recordError stands in for Xlib's error
 * handler and leaves the code in xError, from which grabWindow completes its message.
 */
#include "X11Screenshot.h"

#include <cstdio>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A channel of a pixel of any TrueColor visual, scaled to 0..255.
int channel(unsigned long pixel, unsigned long mask)
{
    // A mask with no bits would give the loop below nothing to stop at.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    // The largest value the channel can hold: mask 0xf800 gives shift 11 and max 31, so pixel
    // 0x8000 becomes 16 * 255 / 31 = 131.
    const unsigned long max = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255u / max);
}

// Xlib's default handler ends the program on a bad window id or an unmapped
// window; this one lets the caller report it instead.
int xError = 0;

int recordError(Display*, XErrorEvent* event)
{
    xError = event->error_code;
    return 0;
}

std::string errorText(Display* display, int code)
{
    char text[256] = "";
    XGetErrorText(display, code, text, sizeof text);
    return text;
}

}  // namespace

bool Screenshot::writePpm(const char* path) const
{
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports a failed flush.
    return std::fclose(f) == 0 && written;
}

bool grabWindow(unsigned long window, Screenshot& shot, std::string& error)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the display";
        return false;
    }
    xError = 0;
    const XErrorHandler previous = XSetErrorHandler(recordError);
    XWindowAttributes attributes;
    XImage* image = nullptr;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        error = "no window " + std::to_string(window);
    } else {
        image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!image) {
            error = "cannot read the window";
        }
    }
    if (xError != 0) {
        error += " (" + errorText(display, xError) + ")";
    }
    // The handler is shared by the whole process, so the caller's goes back on success and failure
    // alike.
    XSetErrorHandler(previous);

    const bool grabbed = image != nullptr;
    if (grabbed) {
        shot.w = image->width;
        shot.h = image->height;
        shot.rgb.resize(static_cast<std::size_t>(shot.w) * static_cast<std::size_t>(shot.h) * 3);
        unsigned char* out = shot.rgb.data();
        for (int y = 0; y < shot.h; ++y) {
            for (int x = 0; x < shot.w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                *out++ = static_cast<unsigned char>(channel(p, image->red_mask));
                *out++ = static_cast<unsigned char>(channel(p, image->green_mask));
                *out++ = static_cast<unsigned char>(channel(p, image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return grabbed;
}
