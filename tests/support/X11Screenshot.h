#pragma once

// A window's pixels as the X server holds them, for checks that look at what
// a program drew.

#include <cstddef>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;  // 0 to 255 whatever the visual's depth
};

class Screenshot {
public:
    int width() const { return w; }
    int height() const { return h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // (0, 0) is the top left pixel.
    Rgb at(int x, int y) const
    {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        const unsigned char* p = &rgb[i * 3];
        return {p[0], p[1], p[2]};
    }
    // A binary PPM, for a person to look at when a check fails.
    bool writePpm(const char* path) const;

private:
    friend bool grabWindow(unsigned long window, Screenshot& shot, std::string& error);
    int w = 0;
    int h = 0;
    std::vector<unsigned char> rgb;  // row by row from the top, 3 bytes a pixel
};

// Reads the window (an X window id) from the display named by DISPLAY. On
// failure returns false and says why in `error`.
bool grabWindow(unsigned long window, Screenshot& shot, std::string& error);
