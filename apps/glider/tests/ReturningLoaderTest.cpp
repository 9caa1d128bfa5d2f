// The terrain loader as the web pages call it (DecoderErrors::Return): a
// file libjpeg cannot decode gives libjpeg's message and null with the
// decode failure flagged, in the same process, which goes on loading files;
// the decoder and the partial grid are freed (the sanitizer build's leak
// check sees it). Files the program refuses or decodes are unchanged.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DamagedJpegs.h"
#include "JpegWriter.h"
#include "Terrain.h"
#include "TemporaryDirectory.h"
#include "TerrainBuilders.h"

namespace {

std::vector<unsigned char> readFile(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    for (int c; f && (c = std::fgetc(f)) != EOF;) {
        bytes.push_back(static_cast<unsigned char>(c));
    }
    if (f) {
        std::fclose(f);
    }
    return bytes;
}

void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::fclose(f);
}

// Loads each damaged file, then a good one; with checkMessages, standard
// error is captured and must hold libjpeg's message for each.
void loadDamagedFiles(bool checkMessages)
{
    const std::string dir = makeTemporaryDirectory("glider-returning-");
    ASSERT_FALSE(dir.empty());
    std::vector<unsigned char> grey(64 * 64);
    for (size_t k = 0; k < grey.size(); ++k) {
        grey[k] = static_cast<unsigned char>((k % 64 * 3 + k / 64 * 5) % 256);
    }
    const std::string good = dir + "/good.jpg";
    ASSERT_TRUE(writeJpeg(good, 64, 64, 1, grey));
    const std::string colour = dir + "/colour.jpg";
    ASSERT_TRUE(writeJpeg(colour, 8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 90)));
    DamagedJpegs bad;
    ASSERT_TRUE(damageJpeg(readFile(good), bad));

    const char* text = "P2\n2 2\n255\n0 0 0 0\n";
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* message;
    } damaged[] = {
        {"text.jpg", std::vector<unsigned char>(text, text + 19), "Not a JPEG file"},
        {"empty.jpg", {}, "Empty input file"},
        {"cut-header.jpg", bad.cutInHeader, "Premature end of JPEG file"},
        {"bad-marker.jpg", bad.badMarker, "Unsupported JPEG process"},
        // Fails in the middle of the scanlines, with the grid allocated.
        {"markers.jpg", bad.strayMarkers, "Corrupt JPEG data"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        const std::string path = dir + "/" + d.name;
        writeFile(path, d.bytes);
        bool decodeFailed = false;
        if (checkMessages) {
            testing::internal::CaptureStderr();
        }
        Terrain* t = loadTerrain(path.c_str(), 1.0, 0.1, DecoderErrors::Return, &decodeFailed);
        if (checkMessages) {
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(d.message), std::string::npos) << err;
        }
        EXPECT_EQ(t, nullptr);
        EXPECT_TRUE(decodeFailed);
        delete t;
        std::remove(path.c_str());

        // The process goes on, and the next file loads as ever.
        Terrain* next = loadTerrain(good.c_str(), 1.0, 0.1, DecoderErrors::Return, &decodeFailed);
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(decodeFailed);
        EXPECT_EQ(next->columns, 64);
        EXPECT_NEAR(next->height(5, 0), 1.5, 0.15);
        delete next;
    }

    // Refused files are not decoder errors: the caller falls back. One
    // whose header claims more than the cap a side is refused from the
    // header, in the page's heap as anywhere.
    const std::string claims = dir + "/claims.jpg";
    writeFile(claims, claimSize(readFile(good), 7000, 7000));
    for (const std::string& refused : {colour, dir + "/missing.jpg", claims}) {
        bool decodeFailed = true;
        if (checkMessages) {
            testing::internal::CaptureStderr();
        }
        Terrain* t = loadTerrain(refused.c_str(), 1.0, 0.1, DecoderErrors::Return, &decodeFailed);
        if (checkMessages) {
            const std::string err = testing::internal::GetCapturedStderr();
            if (refused == claims) {
                EXPECT_EQ(err, "Erreur : image trop grande (7000 x 7000)\n");
            }
        }
        EXPECT_EQ(t, nullptr);
        EXPECT_FALSE(decodeFailed) << refused;
    }
    std::remove(good.c_str());
    std::remove(colour.c_str());
    std::remove(claims.c_str());
    std::filesystem::remove(dir);
}

TEST(ReturningLoader, DecoderErrorsReturnAndTheNextFileStillLoads) { loadDamagedFiles(false); }

TEST(ReturningLoader, DecoderErrorsPrintLibjpegsMessage) { loadDamagedFiles(true); }

}  // namespace
