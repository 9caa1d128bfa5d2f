#if HAVE_FORK
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "DamagedJpegs.h"
#include "JpegWriter.h"

#include "Terrain.h"
#include "TemporaryDirectory.h"
#include "TerrainBuilders.h"

namespace {

// Real JPEG files, written with libjpeg into a private directory.
class TerrainFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = makeTemporaryDirectory("glider-terrain-");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        for (const std::string& f : files) {
            std::remove(f.c_str());
        }
        std::error_code error;
        std::filesystem::remove(dir, error);
    }

    std::string path(const char* name)
    {
        files.push_back(dir + "/" + name);
        return files.back();
    }

    // Writes a JPEG of width x height pixels with `components` channels;
    // pixel(x, y, c) gives each sample. Quality 100, so uniform 8 x 8 blocks
    // decode to exactly the values written.
    std::string writeJpeg(const char* name, int width, int height, int components,
                          const std::function<int(int, int, int)>& pixel)
    {
        const std::string p = path(name);
        std::vector<unsigned char> samples(static_cast<size_t>(width * height * components));
        size_t k = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < components; ++c) {
                    samples[k++] = static_cast<unsigned char>(pixel(x, y, c));
                }
            }
        }
        EXPECT_TRUE(::writeJpeg(p, width, height, components, samples));
        return p;
    }

    std::vector<unsigned char> readBytes(const std::string& p)
    {
        std::vector<unsigned char> bytes;
        FILE* f = std::fopen(p.c_str(), "rb");
        int c;
        while ((c = std::fgetc(f)) != EOF) {
            bytes.push_back(static_cast<unsigned char>(c));
        }
        std::fclose(f);
        return bytes;
    }

    std::string writeBytes(const char* name, const std::vector<unsigned char>& bytes)
    {
        const std::string p = path(name);
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!bytes.empty()) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
        return p;
    }

    std::string dir;
    std::vector<std::string> files;
};

#if HAVE_FORK
struct ChildResult {
    int status;  // exit status, or -1 if the child did not exit normally
    std::string err;
};

// Runs fn in a child process (the decoder may end it), collecting what it
// writes to standard error and its exit status; fn's result is the child's
// exit status when it returns. Killed after 60 s, so a hang fails the test.
ChildResult inChild(const std::function<int()>& fn)
{
    int pipeFd[2];
    if (pipe(pipeFd) != 0) {
        return {-2, "pipe failed"};
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFd[0]);
        dup2(pipeFd[1], 2);
        alarm(60);
        const int status = fn();
        std::fflush(nullptr);
        _exit(status);
    }
    close(pipeFd[1]);
    ChildResult r{-1, ""};
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) {
        r.err.append(buf, static_cast<size_t>(n));
    }
    close(pipeFd[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    if (WIFEXITED(ws)) {
        r.status = WEXITSTATUS(ws);
    }
    return r;
}
#endif

bool allFinite(const Terrain& t)
{
    for (size_t k = 0; k < t.pointCount(); ++k) {
        const Vector3& n = t.normals[k];
        if (!std::isfinite(t.heights[k]) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) {
            return false;
        }
    }
    return std::isfinite(t.minHeight) && std::isfinite(t.maxHeight);
}

// 24 x 16 pixels in uniform 8 x 8 blocks: the top-left block is white,
// the top-right block 100, the bottom row of blocks 20, the rest 0.
int blocks(int x, int y, int)
{
    if (y >= 8) {
        return 20;
    }
    return x < 8 ? 255 : (x >= 16 ? 100 : 0);
}

TEST_F(TerrainFiles, GrayscaleImageBecomesACentredGrid)
{
    const std::string file = writeJpeg("gray.jpg", 24, 16, 1, blocks);
    Terrain* t = loadTerrain(file.c_str(), 2.0, 0.1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columns, 24);
    EXPECT_EQ(t->rows, 16);
    EXPECT_EQ(t->cellSize, 2.0);
    EXPECT_EQ(t->originX, -24.0);
    EXPECT_EQ(t->originY, -16.0);

    // Top image row is grid row 0 (smallest y); pixel column i is column i.
    EXPECT_DOUBLE_EQ(t->height(0, 0), 25.5);
    EXPECT_DOUBLE_EQ(t->height(7, 7), 25.5);
    EXPECT_DOUBLE_EQ(t->height(8, 0), 0.0);
    EXPECT_DOUBLE_EQ(t->height(23, 0), 10.0);
    EXPECT_DOUBLE_EQ(t->height(0, 15), 2.0);
    EXPECT_DOUBLE_EQ(t->height(23, 8), 2.0);
    EXPECT_DOUBLE_EQ(t->heightAt(-24.0, -16.0), 25.5);

    // Built complete: normals and range are there.
    ASSERT_NE(t->normals, nullptr);
    EXPECT_EQ(t->minHeight, 0.0);
    EXPECT_DOUBLE_EQ(t->maxHeight, 25.5);
    EXPECT_TRUE(allFinite(*t));
    delete t;
}

TEST_F(TerrainFiles, TinyImagesLoadWithFiniteNormals)
{
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const std::string file = writeJpeg("tiny.jpg", s.width, s.height, 1, [](int, int, int) { return 80; });
        Terrain* t = loadTerrain(file.c_str(), 1.0, 0.1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->columns, s.width);
        EXPECT_EQ(t->rows, s.height);
        ASSERT_NE(t->normals, nullptr);
        EXPECT_TRUE(allFinite(*t));
        EXPECT_DOUBLE_EQ(t->heightAt(0.0, 0.0), 8.0);
        delete t;
    }
}

#if HAVE_FORK
TEST_F(TerrainFiles, UnusableFilesAreReportedAndGiveNoTerrain)
{
    const std::string missing = dir + "/missing.jpg";
    const std::string colour = writeJpeg("colour.jpg", 16, 8, 3, [](int x, int, int c) { return c == 0 ? x * 10 : 50; });
    const struct {
        const char* what;
        std::string file;
        std::string message;
    } cases[] = {
        {"missing file", missing, "Erreur : impossible d'ouvrir " + missing + "\n"},
        {"colour image", colour, "Error : l'image doit etre en niveaux de gris\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = inChild([&c] {
            Terrain* t = loadTerrain(c.file.c_str(), 1.0, 0.1);
            return t == nullptr ? 0 : 3;
        });
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.message);
    }
}

// Names that a plain open or read could wait on for good: a FIFO without a
// writer, a socket, a character device. Each counts as a file that cannot be
// opened, at once. A directory still reaches the decoder, which finds it
// empty and ends the process.
TEST_F(TerrainFiles, FilesThatCouldBlockAreNotOpened)
{
    const std::string fifo = path("fifo.jpg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketFile = path("socket.jpg");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketFile.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketFile.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    const std::string directory = dir + "/directory.jpg";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);

    const struct {
        const char* what;
        std::string file;
        int status;  // 0: no terrain and no decoding
        std::string message;
    } cases[] = {
        {"FIFO", fifo, 0, "Erreur : impossible d'ouvrir " + fifo + "\n"},
        {"socket", socketFile, 0, "Erreur : impossible d'ouvrir " + socketFile + "\n"},
        {"character device", "/dev/zero", 0, "Erreur : impossible d'ouvrir /dev/zero\n"},
        {"directory", directory, 1, "Empty input file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The child is killed after 60 s: a hang fails the case.
        const ChildResult r = inChild([&c] { return loadTerrain(c.file.c_str(), 1.0, 0.1) == nullptr ? 0 : 3; });
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    close(listener);
    rmdir(directory.c_str());
}

TEST_F(TerrainFiles, DamagedFilesEndTheProcessOrKeepThePartialImage)
{
    const std::string good = writeJpeg("good.jpg", 64, 64, 1, [](int x, int y, int) { return (x * 3 + y * 5) % 256; });
    DamagedJpegs damaged;
    ASSERT_TRUE(damageJpeg(readBytes(good), damaged));
    const char* text = "P2\n2 2\n255\n0 0 0 0\n";

    const struct {
        const char* what;
        std::string file;
        int status;            // 0: a terrain came back
        const char* expected;  // part of what libjpeg writes
    } cases[] = {
        {"not a JPEG", writeBytes("text.jpg", std::vector<unsigned char>(text, text + std::strlen(text))), 1,
         "Not a JPEG file"},
        {"empty file", writeBytes("empty.jpg", {}), 1, "Empty input file"},
        {"cut in the header", writeBytes("cut-header.jpg", damaged.cutInHeader), 1, "Premature end of JPEG file"},
        {"corrupt header", writeBytes("bad-marker.jpg", damaged.badMarker), 1, "Unsupported JPEG process"},
        {"cut in the image data", writeBytes("cut-data.jpg", damaged.cutInData), 0, "Premature end of JPEG file"},
        {"stray markers in the image data", writeBytes("markers.jpg", damaged.strayMarkers), 1, "Corrupt JPEG data"},
        {"garbled image data", writeBytes("garbled.jpg", damaged.garbledData), 0, "Corrupt JPEG data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = inChild([&c] {
            Terrain* t = loadTerrain(c.file.c_str(), 1.0, 0.1);
            // Whatever survives must be a complete, finite 64 x 64 grid.
            if (!t || t->columns != 64 || t->rows != 64 || !t->normals || !allFinite(*t)) {
                return 3;
            }
            const bool topIntact = std::fabs(t->height(5, 0) - 1.5) < 0.15;
            delete t;
            return topIntact ? 0 : 4;
        });
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(TerrainFiles, ImageTooLargeToHoldFallsBackWithAMessage)
{
    // A real 16 x 16 grayscale JPEG whose frame header then claims the
    // largest size libjpeg accepts: 65500 x 65500 grid points, 34 GB of
    // heights. The loader must not overflow while sizing it, and a refused
    // allocation is an unusable file, not a crash.
    const std::vector<unsigned char> bytes =
        claimHugeSize(readBytes(writeJpeg("small.jpg", 16, 16, 1, [](int, int, int) { return 9; })));
    ASSERT_FALSE(bytes.empty());
    const std::string huge = writeBytes("huge.jpg", bytes);

    // No address-space limit here: on a machine that overcommits memory the
    // allocation itself could succeed, so the loader must refuse the grid
    // from the header, before allocating it.
    const ChildResult r = inChild([&huge] {
        Terrain* t = loadTerrain(huge.c_str(), 1.0, 0.1);
        return t == nullptr ? 0 : 3;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Erreur : image trop grande (65500 x 65500)\n");
}

TEST_F(TerrainFiles, ImagesOverTheSideCapAreRefusedFromTheirHeader)
{
    const auto grey = [](int x, int y, int) { return (x + y) % 200; };
    Terrain* atCap = loadTerrain(writeJpeg("at-cap.jpg", maxTerrainSide, 8, 1, grey).c_str(), 1.0, 0.1);
    ASSERT_NE(atCap, nullptr);
    EXPECT_EQ(atCap->columns, static_cast<int>(maxTerrainSide));
    delete atCap;

    // One pixel more, and a header claiming 7000 x 7000 over 16 x 16
    // pixels of data: refused with nothing decoded (decoding the second
    // would warn of its missing data, and allocate 1.5 GB first).
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {writeJpeg("over-cap.jpg", 8, maxTerrainSide + 1, 1, grey), "Erreur : image trop grande (8 x 1025)\n"},
        {writeBytes("claims.jpg", claimSize(readBytes(writeJpeg("small.jpg", 16, 16, 1, grey)), 7000, 7000)),
         "Erreur : image trop grande (7000 x 7000)\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = inChild([&c] { return loadTerrain(c.file.c_str(), 1.0, 0.1) == nullptr ? 0 : 3; });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.message);
    }
}
#endif

TEST(FallbackTerrain, ProgramTerrainIsCentredAndWithinItsRange)
{
    Terrain* t = makeFallbackTerrain(100, 100, 6.0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->columns, 100);
    EXPECT_EQ(t->rows, 100);
    EXPECT_EQ(t->cellSize, 5.0);
    EXPECT_EQ(t->originX, -250.0);
    EXPECT_EQ(t->originY, -250.0);
    EXPECT_EQ(t->point(99, 99).x, 245.0);
    EXPECT_EQ(t->point(99, 99).y, 245.0);

    // Two sines of amplitude 6 plus up to 0.6 of noise; at (50, 50) both
    // sines vanish and only the noise is left.
    ASSERT_NE(t->normals, nullptr);
    EXPECT_GE(t->minHeight, -12.0);
    EXPECT_LE(t->maxHeight, 12.6);
    EXPECT_LT(t->minHeight, -11.0);
    EXPECT_GT(t->maxHeight, 11.0);
    EXPECT_GE(t->height(50, 50), 0.0);
    EXPECT_LT(t->height(50, 50), 0.6);

    // The sine part, to single-precision rounding of the column term.
    for (int i = 0; i < 100; i += 7) {
        for (int j = 0; j < 100; j += 5) {
            const double sines = std::sin(0.25 * (j - 50)) + std::sin(0.25 * (i - 50));
            const double noise = t->height(i, j) / 6.0 - sines;
            EXPECT_GE(noise, -1e-6);
            EXPECT_LT(noise, 0.1 + 1e-6);
        }
    }

    // The noise is spread over its range, not stuck at one value.
    double low = 1.0, high = 0.0;
    for (int i = 0; i < 100; ++i) {
        const double noise = t->height(i, 50) / 6.0 - std::sin(0.25 * (i - 50));
        low = std::min(low, noise);
        high = std::max(high, noise);
    }
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.09);
    delete t;
}

TEST(FallbackTerrain, EveryCallBuildsTheSameTerrain)
{
    Terrain* a = makeFallbackTerrain(30, 20, 2.0);
    Terrain* b = makeFallbackTerrain(30, 20, 2.0);
    for (size_t k = 0; k < a->pointCount(); ++k) {
        EXPECT_EQ(a->heights[k], b->heights[k]);
    }
    delete a;
    delete b;
}

}  // namespace
