// Reads the glider's status line back from a screenshot of its window, for
// the tests under Wine, where no library can be preloaded into the program
// to see the text it formats.
//
//   status_line_reader FONT-SOURCE SCREENSHOT.ppm
//
// FONT-SOURCE is the GLUT library's bitmap font source file (fg_font_data.c
// of the freeglut source that the Windows programs are linked with): the
// reader matches the 18-point Helvetica glyphs from it against the pure red
// pixels at the bottom of the window, glyph by glyph from "Time=" on, and
// prints the text it recognised. Exit status 1 when no status line is found.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    int width = 0;                   // also the advance
    std::vector<std::vector<bool>> rows;  // from the bottom row up
};

struct Font {
    int height = 0;
    int yorig = 0;
    std::map<char, Glyph> glyphs;  // printable characters only
};

bool readFont(const char* path, Font& font)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "status_line_reader: cannot read " << path << "\n";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();

    // The font record: name, character count, height, map, xorig, yorig.
    const std::regex record(R"(SFG_Font\s+fgFontHelvetica18\s*=\s*\{\s*"[^"]*"\s*,\s*\d+\s*,\s*(\d+)\s*,\s*\w+\s*,\s*[\d.]+\s*,\s*([\d.]+)\s*\})");
    std::smatch m;
    if (!std::regex_search(source, m, record)) {
        std::cerr << "status_line_reader: no Helvetica 18 font record in " << path << "\n";
        return false;
    }
    font.height = std::stoi(m[1]);
    font.yorig = static_cast<int>(std::stod(m[2]));

    // Each glyph: the advance, then height rows of bytes from the bottom
    // row up, most significant bit leftmost.
    const std::regex glyph(R"(Helvetica18_Character_(\d+)\[\]\s*=\s*\{([^}]*)\})");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), glyph); it != std::sregex_iterator(); ++it) {
        const int code = std::stoi((*it)[1]);
        if (code < 32 || code > 126) {
            continue;
        }
        std::vector<int> bytes;
        std::stringstream list((*it)[2].str());
        std::string item;
        while (std::getline(list, item, ',')) {
            bytes.push_back(std::stoi(item));
        }
        Glyph g;
        g.width = bytes.at(0);
        const int perRow = (g.width + 7) / 8;
        if (static_cast<int>(bytes.size()) != 1 + perRow * font.height) {
            std::cerr << "status_line_reader: glyph " << code << " has " << bytes.size() << " bytes\n";
            return false;
        }
        for (int r = 0; r < font.height; ++r) {
            std::vector<bool> row(static_cast<size_t>(g.width));
            for (int x = 0; x < g.width; ++x) {
                row[static_cast<size_t>(x)] = (bytes[static_cast<size_t>(1 + r * perRow + x / 8)] >> (7 - x % 8)) & 1;
            }
            g.rows.push_back(row);
        }
        font.glyphs[static_cast<char>(code)] = g;
    }
    if (font.glyphs.size() != 95) {
        std::cerr << "status_line_reader: found " << font.glyphs.size() << " printable glyphs, expected 95\n";
        return false;
    }
    return true;
}

// The text's pixels: pure red, drawn unlit; nothing else in the scene is.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<bool> red;
    // (x, y) in GL window coordinates: y counts from the bottom row.
    bool at(int x, int y) const { return red[static_cast<size_t>((height - 1 - y) * width + x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

bool readPpm(const char* path, Mask& mask)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> mask.width >> mask.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || mask.width <= 0 || mask.height <= 0) {
        std::cerr << "status_line_reader: " << path << " is not an 8-bit binary PPM\n";
        return false;
    }
    std::vector<unsigned char> rgb(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) {
        std::cerr << "status_line_reader: " << path << " is cut short\n";
        return false;
    }
    mask.red.resize(rgb.size() / 3);
    for (size_t i = 0; i < mask.red.size(); ++i) {
        mask.red[i] = rgb[3 * i] >= 250 && rgb[3 * i + 1] <= 5 && rgb[3 * i + 2] <= 5;
    }
    return true;
}

// How well a glyph drawn with its origin at (x, y) explains the red pixels
// of its cell: -1 if one of its pixels is not red (or off the window),
// otherwise its pixel count less the stray red pixels in the cell.
int score(const Mask& mask, const Font& font, const Glyph& g, int x, int y)
{
    int matched = 0;
    int stray = 0;
    for (int r = 0; r < font.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            const int px = x + c;
            const int py = y - font.yorig + r;
            const bool on = g.rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            const bool red = mask.inside(px, py) && mask.at(px, py);
            if (on && !red) {
                return -1;
            }
            if (on) {
                ++matched;
            } else if (red) {
                ++stray;
            }
        }
    }
    return matched - stray;
}

// Whether `text` is drawn exactly, without stray pixels, starting at (x, y).
bool drawnAt(const Mask& mask, const Font& font, const std::string& text, int x, int y)
{
    for (char ch : text) {
        const Glyph& g = font.glyphs.at(ch);
        int pixels = 0;
        for (const auto& row : g.rows) {
            for (bool on : row) {
                pixels += on;
            }
        }
        if (score(mask, font, g, x, y) != pixels) {
            return false;
        }
        x += g.width;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: status_line_reader FONT-SOURCE SCREENSHOT.ppm\n";
        return 2;
    }
    Font font;
    Mask mask;
    if (!readFont(argv[1], font) || !readPpm(argv[2], mask)) {
        return 2;
    }

    // The line starts near the lower left corner; find where "Time=" is.
    int x = -1;
    int y = -1;
    for (int oy = 0; oy < 60 && x < 0; ++oy) {
        for (int ox = 0; ox < 60; ++ox) {
            if (drawnAt(mask, font, "Time=", ox, oy)) {
                x = ox;
                y = oy;
                break;
            }
        }
    }
    if (x < 0) {
        std::cerr << "status_line_reader: no status line in " << argv[2] << "\n";
        return 1;
    }

    // Glyph by glyph, the best explanation of each cell, until none fits
    // (the end of the window) or only blanks follow.
    std::string text;
    while (x < mask.width) {
        char best = 0;
        int bestScore = -1;
        for (const auto& [ch, g] : font.glyphs) {
            const int s = score(mask, font, g, x, y);
            if (s > bestScore) {
                best = ch;
                bestScore = s;
            }
        }
        if (bestScore < 0) {
            break;
        }
        text += best;
        x += font.glyphs.at(best).width;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", text.c_str());
    return 0;
}
