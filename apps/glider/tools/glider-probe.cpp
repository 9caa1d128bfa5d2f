// A preload library that watches the real glider program from outside,
// without options in the program itself:
//
//   LD_PRELOAD=libglider-probe.so glider
//
// GLIDER_PROBE_STATUS=FILE   appends, for every frame, the status line that
//                            the frame drew (the characters the program sent
//                            to glutBitmapCharacter) as one line.
// GLIDER_PROBE_FPS=FILE      once a second, appends "SECONDS FRAMES" (time
//                            since the first frame, frames since then).
// GLIDER_PROBE_NO_MALLOPT=1  makes the program's mallopt calls no-ops, to
//                            measure it with the C library's defaults.
//
// Each frame ends in glutSwapBuffers, which is where frames are counted.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

char line[1024];
size_t lineLength = 0;

int statusFd = -2;  // -2: not opened yet, -1: not wanted
FILE* fpsFile = nullptr;
bool fpsChecked = false;
long frames = 0;
timespec firstFrame;
long reportedSecond = 0;

double secondsSince(const timespec& t0)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - t0.tv_sec) + static_cast<double>(now.tv_nsec - t0.tv_nsec) * 1e-9;
}

template <typename Fn>
Fn next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "glider-probe: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<Fn>(f);
}

void writeStatus()
{
    if (statusFd == -2) {
        const char* path = std::getenv("GLIDER_PROBE_STATUS");
        statusFd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (statusFd < 0) {
        return;
    }
    line[lineLength] = '\n';
    // One write per line, so that a reader polling the file sees whole lines
    // (the last one possibly still growing).
    if (write(statusFd, line, lineLength + 1) < 0) {
        statusFd = -1;  // the reader went away: stop logging
    }
}

void countFrame()
{
    if (!fpsChecked) {
        fpsChecked = true;
        const char* path = std::getenv("GLIDER_PROBE_FPS");
        fpsFile = path ? std::fopen(path, "w") : nullptr;
        clock_gettime(CLOCK_MONOTONIC, &firstFrame);
    }
    ++frames;
    if (fpsFile) {
        const double t = secondsSince(firstFrame);
        if (static_cast<long>(t) > reportedSecond) {
            reportedSecond = static_cast<long>(t);
            std::fprintf(fpsFile, "%.3f %ld\n", t, frames);
            std::fflush(fpsFile);
        }
    }
}

}  // namespace

extern "C" {

void glutBitmapCharacter(void* font, int character)
{
    static auto real = next<void (*)(void*, int)>("glutBitmapCharacter");
    if (lineLength + 1 < sizeof line) {
        line[lineLength++] = static_cast<char>(character);
    }
    real(font, character);
}

void glutSwapBuffers()
{
    static auto real = next<void (*)()>("glutSwapBuffers");
    writeStatus();
    lineLength = 0;
    countFrame();
    real();
}

int mallopt(int param, int value)
{
    static auto real = next<int (*)(int, int)>("mallopt");
    const char* keep = std::getenv("GLIDER_PROBE_NO_MALLOPT");
    if (keep && std::strcmp(keep, "1") == 0) {
        return 1;
    }
    return real(param, value);
}

}  // extern "C"
