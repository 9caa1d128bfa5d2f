// The matrices the web pages compute (OrbitCamera.h) against the ones the
// desktop viewer leaves in a real GL, read back from it, for the same window
// and camera.
//
// The frustum agrees bit for bit. The camera agrees to a few float
// epsilons: the page takes each rotation's sine and cosine of the angle in
// double and rounds them to float, while Mesa rounds the angle in radians
// to float first and takes a single-precision sine, so the two factors can
// differ by about an epsilon (at a right angle the page's cosine is 6e-17,
// Mesa's -4.4e-8), and the products carry that on, in the translation
// column multiplied by the distance and the target. With the page's sines
// made single-precision the two agree exactly but for the signs of zeros.
// Zeros of either sign count as equal here: they give the same clip
// coordinates. The page's arithmetic is held as it is, since the pages'
// pictures and bits depend on it.
//
//   orbit_camera_tests flag|glider [GoogleTest options]
//
// The program picks the viewer settings (clipping planes) that initViewer
// gets; a process can create its GLUT window only once.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "OrbitCamera.h"
#include "Viewer.h"

namespace {

ViewerSettings settings = flagViewerSettings;

struct Matrix {
    float m[16];
};

Matrix glMatrix(GLenum which)
{
    Matrix r{};
    glGetFloatv(which, r.m);
    return r;
}

// Captures the projection that drawables see during the display.
struct Probe final : Drawable {
    Matrix projection{};
    int draws = 0;
    void draw() override
    {
        projection = glMatrix(GL_PROJECTION_MATRIX);
        ++draws;
    }
};
Probe probe;

std::uint32_t bitsOf(float v)
{
    std::uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Element by element, as bit patterns, so that a sign of zero or the last
// bit shows.
::testing::AssertionResult sameBits(const Matrix& page, const Matrix& desktop)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    for (int i = 0; i < 16; ++i) {
        if (bitsOf(page.m[i]) != bitsOf(desktop.m[i])) {
            if (same) {
                result = ::testing::AssertionFailure();
                same = false;
            }
            char text[128];
            std::snprintf(text, sizeof text, "\n  element %d: page %.9g (%08x), GL %.9g (%08x)", i, page.m[i],
                          bitsOf(page.m[i]), desktop.m[i], bitsOf(desktop.m[i]));
            result << text;
        }
    }
    return result;
}

// The largest difference measured so far, in scaled float epsilons.
double largestDifference = 0.0;

// Differences of at most maxEpsilons float epsilons of each element's scale.
// An error of an ulp in a rotation's sine or cosine moves an element by
// about an epsilon of the largest rotation-and-frustum element of its row
// (columns 0 to 2) and, in the translation column, by that times the
// distance and the target's coordinates that the rotation turns.
::testing::AssertionResult nearlyEqual(const Matrix& page, const Matrix& desktop, const OrbitCameraState& camera,
                                       double maxEpsilons)
{
    const double reach = 1.0 + std::fabs(camera.distance) + std::fabs(camera.target[0]) +
                         std::fabs(camera.target[1]) + std::fabs(camera.target[2]);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    for (int row = 0; row < 4; ++row) {
        double rowScale = 0.0;
        for (int col = 0; col < 3; ++col) {
            rowScale = std::max(rowScale, std::fabs(static_cast<double>(desktop.m[col * 4 + row])));
        }
        for (int col = 0; col < 4; ++col) {
            const int i = col * 4 + row;
            const double scale =
                std::max(std::fabs(static_cast<double>(desktop.m[i])), col == 3 ? rowScale * reach : rowScale);
            const double difference = std::fabs(static_cast<double>(page.m[i]) - static_cast<double>(desktop.m[i]));
            const double epsilons = scale > 0.0 ? difference / (FLT_EPSILON * scale) : difference;
            largestDifference = std::max(largestDifference, epsilons);
            if (!(epsilons <= maxEpsilons)) {
                if (same) {
                    result = ::testing::AssertionFailure();
                    same = false;
                }
                char text[160];
                std::snprintf(text, sizeof text, "\n  element %d: page %.9g, GL %.9g, %.3g scaled epsilons", i,
                              page.m[i], desktop.m[i], epsilons);
                result << text;
            }
        }
    }
    return result;
}

// Measured with Mesa 22.3 (Debian 12): at most 2.5; the tests print the
// figure.
constexpr double allowedEpsilons = 4.0;

struct Window {
    int width, height;
};
// The programs' windows, a wide and a tall one, a single pixel, and the
// height 0 of a minimised window.
const Window windows[] = {{800, 600}, {640, 480}, {1000, 500}, {300, 600}, {1, 1}, {1920, 7}, {640, 0}};

// Distances at both clamps and between, elevations at both clamps and
// between, azimuths beyond one turn and negative, targets at the origin and
// far from it (float-rounded, as the glider's pilot position is).
const float distances[] = {2.0f, 10.0f, 37.7f, 1000.0f};
const float elevations[] = {0.0f, 30.0f, 63.25f, 90.0f};
const float azimuths[] = {-170.0f, 0.0f, 90.0f, 201.3f, -725.5f};
const float targets[][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {-3.5f, 12.25f, 7.1f}, {1234.56f, -987.6f, 33.3f}};

void setViewerCamera(const OrbitCameraState& c)
{
    cameraDistance = c.distance;
    cameraElevation = c.elevation;
    cameraAzimuth = c.azimuth;
    cameraTarget = {c.target[0], c.target[1], c.target[2]};
}

template <typename Check>
void forEveryCamera(Check check)
{
    for (float d : distances) {
        for (float e : elevations) {
            for (float a : azimuths) {
                for (const auto& t : targets) {
                    const OrbitCameraState camera = {d, e, a, {t[0], t[1], t[2]}};
                    SCOPED_TRACE(::testing::Message() << "distance " << d << ", elevation " << e << ", azimuth " << a
                                                      << ", target " << t[0] << " " << t[1] << " " << t[2]);
                    check(camera);
                }
            }
        }
    }
}

// The viewer's display with the camera set, returning what the drawables saw.
Matrix displayedProjection(const OrbitCameraState& camera)
{
    setViewerCamera(camera);
    const int before = probe.draws;
    onDisplay();
    EXPECT_EQ(probe.draws, before + 1);
    return probe.projection;
}

TEST(OrbitCameraMatrices, FrustumIsTheReshapedProjection)
{
    for (const Window& w : windows) {
        SCOPED_TRACE(::testing::Message() << w.width << " x " << w.height);
        onReshape(w.width, w.height);
        Matrix page{};
        frustumProjection(page.m, w.width, w.height, settings.nearPlane, settings.farPlane);
        EXPECT_TRUE(sameBits(page, glMatrix(GL_PROJECTION_MATRIX)));
    }
}

// The camera alone: the display multiplies it onto an identity projection.
TEST(OrbitCameraMatrices, ViewIsWhatTheDisplayMultipliesOn)
{
    largestDifference = 0.0;
    forEveryCamera([](const OrbitCameraState& camera) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        Matrix page{};
        page.m[0] = page.m[5] = page.m[10] = page.m[15] = 1.0f;
        applyOrbitCamera(page.m, camera);
        EXPECT_TRUE(nearlyEqual(page, displayedProjection(camera), camera, allowedEpsilons));
    });
    std::printf("largest difference of the view: %.3g scaled float epsilons\n", largestDifference);
}

TEST(OrbitCameraMatrices, ProjectionIsWhatDrawablesSee)
{
    largestDifference = 0.0;
    for (const Window& w : windows) {
        SCOPED_TRACE(::testing::Message() << w.width << " x " << w.height);
        onReshape(w.width, w.height);
        forEveryCamera([&w](const OrbitCameraState& camera) {
            Matrix page{};
            cameraProjection(page.m, w.width, w.height, settings.nearPlane, settings.farPlane, camera);
            EXPECT_TRUE(nearlyEqual(page, displayedProjection(camera), camera, allowedEpsilons));
        });
    }
    std::printf("largest difference of the projection: %.3g scaled float epsilons\n", largestDifference);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string program = argc == 2 ? argv[1] : "";
    if (program == "glider") {
        settings = gliderViewerSettings;
    } else if (program != "flag") {
        std::fprintf(stderr, "usage: %s flag|glider [GoogleTest options]\n", argv[0]);
        return 2;
    }
    int glutArgc = 1;
    registerDrawable(&probe);
    initViewer(&glutArgc, argv, settings);
    return RUN_ALL_TESTS();
}
