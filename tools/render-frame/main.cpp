// Renders one frame of the flag or glider program through the programs' own
// views and the viewer's display code, after a given number of clock steps,
// and writes it as a PNG: the desktop side of the picture comparison with
// the browser edition, and the GL call stream that the drawing tests hold.
//
//   render-frame flag|glider STEPS WIDTH HEIGHT OUT.png [--terrain FILE]
//                [--calls FILE] [--call-summary FILE] [--inner-calls]
//
// The camera is the viewer's initial one; the glider's camera target follows
// the pilot as the program's idle callback does. Needs an X display.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ctime>
#include <string>
#include <vector>

#include <GL/freeglut.h>

#include "Desktop.h"
#include "FlagDesktop.h"
#include "FlagProgram.h"
#include "GlRecorder.h"
#include "GliderDesktop.h"
#include "GliderProgram.h"
#include "PngWriter.h"
#include "Terrain.h"
#include "Viewer.h"

namespace {

const char usage[] =
    "usage: render-frame flag|glider STEPS WIDTH HEIGHT OUT.png [--terrain FILE]\n"
    "                    [--calls FILE] [--call-summary FILE] [--inner-calls]\n"
    "Renders the frame the program shows after STEPS clock steps, with the\n"
    "viewer's initial camera, into a WIDTH x HEIGHT window and writes it to\n"
    "OUT.png. The glider flies over the grayscale JPEG FILE, or the generated\n"
    "terrain without --terrain (or when FILE yields none).\n"
    "--calls writes the GL calls made (set-up, reshape, the frame), one per line;\n"
    "--call-summary their count and hash per section; --inner-calls adds what\n"
    "GLU and GLUT call inside the recorded calls.\n";

[[noreturn]] void refuse(const char* why)
{
    std::fprintf(stderr, "render-frame: %s\n%s", why, usage);
    std::exit(2);
}

int number(const char* text, int low, int high)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) {
        refuse("bad number");
    }
    return static_cast<int>(v);
}

// A drawable that opens a section of the call stream before drawing.
class Marked final : public Drawable {
public:
    Marked(const char* sectionName, Drawable& view) : name(sectionName), inner(view) {}
    void draw() override
    {
        glrecord::beginSection(name);
        inner.draw();
    }

private:
    const char* name;
    Drawable& inner;
};

// The program shown, and its overlay (the glider's status line), drawn in a
// section of its own.
Program* shownProgram = nullptr;
void (*programOverlay)() = nullptr;

void markedOverlay()
{
    glrecord::beginSection("status line");
    programOverlay();
}

int shownWidth = 0;
int shownHeight = 0;
void noDisplay() {}
void recordShownSize(int width, int height)
{
    shownWidth = width;
    shownHeight = height;
}

// Lets GLUT map the window; the frame is drawn afterwards by hand.
void showWindow()
{
    glutDisplayFunc(noDisplay);
    glutReshapeFunc(recordShownSize);
    for (int k = 0; k < 200 && shownWidth == 0; ++k) {
        glutMainLoopEvent();
        if (shownWidth == 0) {
            struct timespec t = {0, 10 * 1000 * 1000};
            nanosleep(&t, nullptr);
        }
    }
}

bool writeCalls(const char* fileName, bool summary)
{
    std::FILE* f = std::fopen(fileName, "w");
    if (!f) {
        return false;
    }
    for (const glrecord::Section& s : glrecord::sections()) {
        if (summary) {
            std::fprintf(f, "%s: %zu calls, hash %016llx\n", s.name.c_str(), s.calls,
                         static_cast<unsigned long long>(glrecord::hashText(s.text)));
        } else {
            std::fprintf(f, "== %s\n%s", s.name.c_str(), s.text.c_str());
        }
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> positional;
    const char* terrainFile = nullptr;
    const char* callsFile = nullptr;
    const char* summaryFile = nullptr;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (arg == "--terrain" || arg == "--calls" || arg == "--call-summary") {
            if (k + 1 >= argc) {
                refuse("missing value");
            }
            const char* value = argv[++k];
            (arg == "--terrain" ? terrainFile : arg == "--calls" ? callsFile : summaryFile) = value;
        } else if (arg == "--inner-calls") {
            glrecord::recordInnerCalls(true);
        } else if (arg.size() > 1 && arg[0] == '-') {
            refuse("unknown option");
        } else {
            positional.push_back(argv[k]);
        }
    }
    if (positional.size() != 5) {
        refuse("wrong number of arguments");
    }
    const std::string program = positional[0];
    if (program != "flag" && program != "glider") {
        refuse("the program is flag or glider");
    }
    if (terrainFile && program != "glider") {
        refuse("--terrain is for the glider");
    }
    const int steps = number(positional[1], 0, 100000000);
    const int width = number(positional[2], 1, 4096);
    const int height = number(positional[3], 1, 4096);
    const char* outFile = positional[4];

    // GLUT takes the window title from argv[0] and nothing else from here.
    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};

    // The program and its desktop views, as the program's main builds them.
    std::unique_ptr<FlagProgram> flagProgram;
    std::unique_ptr<FlagDesktop> flagDesktop;
    std::unique_ptr<GliderProgram> gliderProgram;
    std::unique_ptr<GliderDesktop> gliderDesktop;
    std::unique_ptr<Terrain> terrain;
    DesktopProgram* desktop = nullptr;
    if (program == "flag") {
        flagProgram = std::make_unique<FlagProgram>();
        flagDesktop = std::make_unique<FlagDesktop>(*flagProgram);
        desktop = &flagDesktop->desktop();
    } else {
        terrain.reset(loadProgramTerrainOrFallback(terrainFile));
        // Prepared once the window is open, as the program does.
        gliderProgram = std::make_unique<GliderProgram>(terrain.get(), GliderProgram::Start::Unprepared);
        gliderDesktop = std::make_unique<GliderDesktop>(*gliderProgram, *terrain);
        desktop = &gliderDesktop->desktop();
    }
    shownProgram = desktop->program;
    // Each drawable's calls in a section of its own, the overlay's too.
    std::vector<std::unique_ptr<Marked>> marked;
    for (NamedDrawable& d : desktop->drawables) {
        marked.push_back(std::make_unique<Marked>(d.name, *d.drawable));
        d.drawable = marked.back().get();
    }
    if (desktop->viewer.overlay) {
        programOverlay = desktop->viewer.overlay;
        desktop->viewer.overlay = markedOverlay;
    }
    // The window this frame needs, otherwise the program's own viewer settings.
    desktop->viewer.windowWidth = width;
    desktop->viewer.windowHeight = height;

    glrecord::beginSection("set-up");
    openDesktopWindow(&glutArgc, glutArgv, *desktop);
    glrecord::stop();

    showWindow();
    if (shownWidth != width || shownHeight != height) {
        std::fprintf(stderr, "render-frame: the window is %d x %d, not %d x %d\n", shownWidth, shownHeight, width, height);
        return 1;
    }

    for (int k = 0; k < steps; ++k) {
        desktopClockStep(*shownProgram);
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    glrecord::onSwap([&pixels, width, height] {
        // Still in the back buffer: no window-system pixel ownership applies.
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<std::uint8_t> bottomUp(pixels.size());
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
        const std::size_t row = static_cast<std::size_t>(width) * 3;
        for (int y = 0; y < height; ++y) {
            std::memcpy(pixels.data() + row * static_cast<std::size_t>(y),
                        bottomUp.data() + row * static_cast<std::size_t>(height - 1 - y), row);
        }
    });

    glrecord::beginSection("reshape");
    onReshape(width, height);
    glrecord::beginSection("display");
    onDisplay();
    glrecord::stop();

    int status = 0;
    if (!writePng(outFile, width, height, pixels)) {
        std::fprintf(stderr, "render-frame: cannot write %s\n", outFile);
        status = 1;
    }
    if (callsFile && !writeCalls(callsFile, false)) {
        std::fprintf(stderr, "render-frame: cannot write %s\n", callsFile);
        status = 1;
    }
    if (summaryFile && !writeCalls(summaryFile, true)) {
        std::fprintf(stderr, "render-frame: cannot write %s\n", summaryFile);
        status = 1;
    }

    glutDestroyWindow(glutGetWindow());
    drawables.clear();
    return status;
}
