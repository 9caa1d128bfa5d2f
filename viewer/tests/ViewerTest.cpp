// The viewer in a real window under Xvfb: mouse input arrives as real X
// events (XTest), because glutGetModifiers only answers inside a GLUT input
// callback; the matrices are read back from the GL.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "CameraProjection.h"
#include "GlFeedback.h"
#include "Particle.h"
#include "VerletSystem.h"
#include "Viewer.h"
#include "XInput.h"

namespace {

using Matrix = std::array<double, 16>;  // column-major, as the GL stores it

Matrix currentMatrix(GLenum which)
{
    Matrix m{};
    glGetDoublev(which, m.data());
    return m;
}

// Records what a drawable sees when the display calls it.
struct Probe final : Drawable {
    int draws = 0;
    GLint matrixMode = 0;
    Matrix projection{};
    Matrix modelview{};
    bool passThrough = false;  // marks its place in a feedback buffer

    void draw() override
    {
        ++draws;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        projection = currentMatrix(GL_PROJECTION_MATRIX);
        modelview = currentMatrix(GL_MODELVIEW_MATRIX);
        if (passThrough) {
            glPassThrough(1.0f);
        }
    }
};

Probe probe;

// Lets GLUT handle everything the server has sent so far; then waits (with a
// timeout, never a fixed sleep) until the condition holds.
bool pumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        syncGlutConnection();
        glutMainLoopEvent();
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
    }
}

// Motion with a button held always updates the last position, so seeing it
// arrive is a sync point that also covers the events sent before it.
void moveAndWait(XInput& in, int x, int y)
{
    in.moveTo(x, y);
    ASSERT_TRUE(pumpUntil([&] { return lastMouseX == x && lastMouseY == y; })) << "motion to " << x << "," << y;
}

void setCamera(float distance, float elevation, float azimuth)
{
    cameraDistance = distance;
    cameraElevation = elevation;
    cameraAzimuth = azimuth;
}

void resetCamera() { setCamera(initialCameraDistance, initialCameraElevation, initialCameraAzimuth); }

class ViewerInput : public ::testing::Test {
protected:
    XInput in;

    void SetUp() override
    {
        resetCamera();
        ASSERT_EQ(dragMode, DragNone);
    }
    void TearDown() override
    {
        in.shift(false);
        for (unsigned int b = 1; b <= 3; ++b) {
            in.button(b, false);
        }
        pumpUntil([] { return dragMode == DragNone; });
    }

    // Presses the left button at (x, y), optionally with Shift held; the
    // button stays down. Motion without a button reaches no callback, so the
    // press itself is the sync point.
    void pressLeft(int x, int y, bool withShift)
    {
        in.moveTo(x, y);
        if (withShift) {
            in.shift(true);
        }
        in.button(1, true);
        const int expected = withShift ? DragZoom : DragRotate;
        ASSERT_TRUE(pumpUntil([&] { return dragMode == expected && lastMouseX == x && lastMouseY == y; }));
    }
};

struct DragCase {
    const char* name;
    bool shift;
    float distance, elevation, azimuth;  // before
    int dx, dy;                          // pointer movement, window pixels (y down)
    float expectDistance, expectElevation, expectAzimuth;
};

TEST_F(ViewerInput, DragStepsAndClamps)
{
    const DragCase cases[] = {
        {"8 up, 8 right", false, 10, 30, -170, 8, -8, 10, 32, -168},
        {"4 left, 4 down", false, 10, 30, -170, -4, 4, 10, 29, -171},
        {"elevation clamps at 90", false, 10, 89, 0, 0, -20, 10, 90, 0},
        {"elevation clamps at 0", false, 10, 1, 0, 0, 40, 10, 0, 0},
        {"azimuth is not wrapped", false, 10, 30, 170, 80, 0, 10, 30, 190},
        {"zoom 10 up", true, 10, 30, -170, 0, -10, 11, 30, -170},
        {"zoom ignores x", true, 10, 30, -170, 50, 0, 10, 30, -170},
        {"distance clamps at 2", true, 2.5f, 30, -170, 0, 30, 2, 30, -170},
        {"distance clamps at 1000", true, 999, 30, -170, 0, -30, 1000, 30, -170},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        setCamera(c.distance, c.elevation, c.azimuth);
        pressLeft(300, 300, c.shift);
        if (c.shift) {
            in.shift(false);
        }
        moveAndWait(in, 300 + c.dx, 300 + c.dy);
        EXPECT_FLOAT_EQ(cameraDistance, c.expectDistance);
        EXPECT_FLOAT_EQ(cameraElevation, c.expectElevation);
        EXPECT_FLOAT_EQ(cameraAzimuth, c.expectAzimuth);
        in.button(1, false);
        ASSERT_TRUE(pumpUntil([] { return dragMode == DragNone; }));
    }
}

TEST_F(ViewerInput, ClampAppliesAtEveryStep)
{
    setCamera(10, 89, 0);
    pressLeft(300, 300, false);
    moveAndWait(in, 300, 280);  // 20 up: 94 clamps to 90
    EXPECT_FLOAT_EQ(cameraElevation, 90);
    moveAndWait(in, 300, 284);  // 4 down: from the clamped value
    EXPECT_FLOAT_EQ(cameraElevation, 89);
}

TEST_F(ViewerInput, ShiftIsReadOnlyAtThePress)
{
    // Releasing Shift during a zoom drag keeps zooming.
    pressLeft(300, 300, true);
    in.shift(false);
    moveAndWait(in, 300, 290);
    EXPECT_FLOAT_EQ(cameraDistance, 11);
    EXPECT_FLOAT_EQ(cameraElevation, 30);
    in.button(1, false);
    ASSERT_TRUE(pumpUntil([] { return dragMode == DragNone; }));

    // Pressing Shift during a rotate drag keeps rotating.
    pressLeft(300, 300, false);
    in.shift(true);
    moveAndWait(in, 300, 292);
    EXPECT_FLOAT_EQ(cameraDistance, 11);
    EXPECT_FLOAT_EQ(cameraElevation, 32);
}

TEST_F(ViewerInput, AnyOtherButtonEventEndsTheDrag)
{
    for (unsigned int other : {2u, 3u}) {
        SCOPED_TRACE(other);
        setCamera(10, 30, -170);
        pressLeft(300, 300, false);
        in.button(other, true);
        ASSERT_TRUE(pumpUntil([] { return dragMode == DragNone; }));
        EXPECT_EQ(lastMouseX, 300);  // the last position stays
        // Buttons still held: motion arrives but changes nothing.
        moveAndWait(in, 260, 260);
        EXPECT_FLOAT_EQ(cameraElevation, 30);
        EXPECT_FLOAT_EQ(cameraAzimuth, -170);
        in.button(other, false);
        in.button(1, false);
    }

    // Releasing the left button ends the drag too; pressing it again starts
    // a new one from the press position.
    pressLeft(300, 300, false);
    in.button(1, false);
    ASSERT_TRUE(pumpUntil([] { return dragMode == DragNone; }));
    pressLeft(320, 320, false);
    moveAndWait(in, 320, 316);
    EXPECT_FLOAT_EQ(cameraElevation, 31);
}

// Frustum for width x height with near 2: the horizontal half-extent on the
// near plane is near / m[0], the vertical one near / m[5].
TEST(ViewerReshape, FrustumFollowsTheAspect)
{
    struct Case {
        int width, height;
        double halfX;
    } cases[] = {{1000, 500, 2.0}, {800, 600, 4.0 / 3.0}, {300, 600, 0.5}, {640, 0, 640.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        onReshape(c.width, c.height);
        const Matrix p = currentMatrix(GL_PROJECTION_MATRIX);
        for (double v : p) {
            ASSERT_TRUE(std::isfinite(v));
        }
        // The GL keeps its matrices in single precision.
        EXPECT_FLOAT_EQ(2.0 / p[0], c.halfX);
        EXPECT_FLOAT_EQ(2.0 / p[5], 1.0);
        // Depth range from near 2 to far 400.
        EXPECT_FLOAT_EQ(p[10], -(400.0 + 2.0) / (400.0 - 2.0));
        EXPECT_FLOAT_EQ(p[14], -2.0 * 400.0 * 2.0 / (400.0 - 2.0));
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.height);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW);
    }
    onReshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

TEST(ViewerDisplay, DrawablesSeeTheCameraInTheProjection)
{
    struct Case {
        float distance, elevation, azimuth;
        float target[3];
    } cases[] = {
        {10, 30, -170, {0, 0, 0}},
        {25, 60, 45, {1, 2, 3}},
        {4, 0, 200, {-3, 0.5f, 2}},
        {2, 89, -720, {0, 0, 0}},
    };
    const double w = glutGet(GLUT_WINDOW_WIDTH);
    const double h = glutGet(GLUT_WINDOW_HEIGHT);
    onReshape(static_cast<int>(w), static_cast<int>(h));
    const Matrix bare = currentMatrix(GL_PROJECTION_MATRIX);

    static Matrix overlayProjection;
    static Matrix overlayModelview;
    drawOverlay = [] {
        overlayProjection = currentMatrix(GL_PROJECTION_MATRIX);
        overlayModelview = currentMatrix(GL_MODELVIEW_MATRIX);
    };
    const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.distance << " " << c.elevation << " " << c.azimuth);
        setCamera(c.distance, c.elevation, c.azimuth);
        cameraTarget = {c.target[0], c.target[1], c.target[2]};
        onDisplay();
        const OrbitCamera camera = {c.distance, c.elevation, c.azimuth, {c.target[0], c.target[1], c.target[2]},
                                    flagViewerSettings.nearPlane, flagViewerSettings.farPlane};
        const Matrix expected = cameraMatrix(camera, w, h);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(probe.projection[i], expected[i], 1e-4 * (1.0 + std::fabs(expected[i]))) << "element " << i;
        }
        EXPECT_EQ(probe.matrixMode, GL_MODELVIEW);
        EXPECT_EQ(probe.modelview, identity);
        // After the drawables the camera is gone: the overlay (and the next
        // frame) start from the bare frustum.
        EXPECT_EQ(overlayProjection, bare);
        EXPECT_EQ(overlayModelview, identity);
    }
    drawOverlay = nullptr;
    cameraTarget = {0, 0, 0};
    resetCamera();
}

TEST(ViewerDisplay, LightStaysFixedInTheWorld)
{
    for (float azimuth : {-170.0f, 10.0f, 95.0f}) {
        setCamera(10, 30, azimuth);
        onDisplay();
        GLfloat position[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        EXPECT_EQ(position[0], -400.0f);
        EXPECT_EQ(position[1], 400.0f);
        EXPECT_EQ(position[2], 400.0f);
        EXPECT_EQ(position[3], 1.0f);
    }
    resetCamera();
}

// --- Debug drawing ---------------------------------------------------------

using Kind = FeedbackPrimitive::Kind;

std::vector<FeedbackPrimitive> capture(const std::function<void()>& draw)
{
    const Feedback feedback = captureFeedback(draw);
    EXPECT_FALSE(feedback.overflow) << "feedback buffer overflow";
    EXPECT_FALSE(feedback.stopped) << "unexpected feedback token " << feedback.stoppedAt;
    return feedback.primitives;
}

// A few particles in [-0.5, 0.5]^3, drawn with identity matrices so that
// window x = (px + 1) / 2 * width and so on.
class DebugDrawTest : public ::testing::Test {
protected:
    Particle p[4];
    VerletSystem system{9.81, 100};
    double width = 0;
    double height = 0;

    void SetUp() override
    {
        const double positions[4][3] = {{0, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}, {-0.25, -0.25, 0.25}};
        for (int i = 0; i < 4; ++i) {
            p[i].position = Vector3(positions[i][0], positions[i][1], positions[i][2]);
            p[i].mass = 1;
            system.addParticle(&p[i]);
        }
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);  // so that feedback shows the colours as given
    }
    void TearDown() override
    {
        glEnable(GL_LIGHTING);
        onReshape(static_cast<int>(width), static_cast<int>(height));
    }

    void expectAt(const FeedbackVertex& v, const Particle& q) const
    {
        EXPECT_NEAR(v.x, (q.position.x + 1) / 2 * width, 1e-3);
        EXPECT_NEAR(v.y, (q.position.y + 1) / 2 * height, 1e-3);
        EXPECT_NEAR(v.z, (q.position.z + 1) / 2, 1e-5);
    }
    static void expectColour(const FeedbackVertex& v, float r, float g, float b)
    {
        EXPECT_NEAR(v.r, r, 1e-6);
        EXPECT_NEAR(v.g, g, 1e-6);
        EXPECT_NEAR(v.b, b, 1e-6);
    }
};

TEST_F(DebugDrawTest, EmitsParticlesLinksAndTriangles)
{
    system.addLink(RigidLink(&p[0], &p[1]));
    system.addLink(RigidLink(&p[2], &p[3]));
    system.addTriangle(AeroTriangle(&p[1], &p[2], &p[3]));
    system.addTriangle(AeroTriangle(&p[0], &p[1], &p[2]));  // counter-clockwise seen from +z
    const auto prims = capture([&] { system.debugDraw(); });

    ASSERT_EQ(prims.size(), 4u + 2u + 2u);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(prims[i].kind, Kind::Point);
        expectAt(prims[i].vertices[0], p[i]);
        expectColour(prims[i].vertices[0], 1, 0, 0);
    }
    const int linkEnds[2][2] = {{0, 1}, {2, 3}};
    for (int l = 0; l < 2; ++l) {
        const FeedbackPrimitive& line = prims[4 + l];
        ASSERT_EQ(line.kind, Kind::Line);
        expectAt(line.vertices[0], p[linkEnds[l][0]]);
        expectAt(line.vertices[1], p[linkEnds[l][1]]);
        expectColour(line.vertices[0], 1, 0, 0);
    }
    const int corners[2][3] = {{1, 2, 3}, {0, 1, 2}};
    for (int t = 0; t < 2; ++t) {
        const FeedbackPrimitive& tri = prims[6 + t];
        ASSERT_EQ(tri.kind, Kind::Polygon);
        ASSERT_EQ(tri.vertices.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            expectAt(tri.vertices[k], p[corners[t][k]]);
            expectColour(tri.vertices[k], 0, 0.7f, 0.5f);
        }
    }

    // What stays behind for whatever is drawn next.
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[0], 0);
    EXPECT_FLOAT_EQ(normal[1], 0);
    EXPECT_FLOAT_EQ(normal[2], 1);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.7f);
    EXPECT_FLOAT_EQ(colour[2], 0.5f);
    GLfloat size = 0;
    glGetFloatv(GL_LINE_WIDTH, &size);
    EXPECT_EQ(size, 3.0f);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
}

TEST_F(DebugDrawTest, EmptyListsAndCollinearTriangles)
{
    // No links, no triangles: only the points.
    auto prims = capture([&] { system.debugDraw(); });
    ASSERT_EQ(prims.size(), 4u);

    // A collinear triangle has no normal and covers nothing: it is left out,
    // and the normal of the last real triangle stays current.
    Particle onLine;
    onLine.position = Vector3(1, 0, 0);
    onLine.mass = 1;
    system.addParticle(&onLine);
    system.addTriangle(AeroTriangle(&p[0], &p[2], &p[1]));  // clockwise from +z
    system.addTriangle(AeroTriangle(&p[0], &p[1], &onLine));
    prims = capture([&] { system.debugDraw(); });
    ASSERT_EQ(prims.size(), 5u + 1u);
    EXPECT_EQ(prims.back().kind, Kind::Polygon);
    GLfloat normal[3];
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_FLOAT_EQ(normal[2], -1);
    for (float c : normal) {
        EXPECT_TRUE(std::isfinite(c));
    }
}

TEST_F(DebugDrawTest, DisplayDrawsTheDebugViewOnlyWhenSet)
{
    system.addLink(RigidLink(&p[0], &p[1]));
    onReshape(static_cast<int>(width), static_cast<int>(height));
    setCamera(3, 90, 0);  // looking straight down on the particles
    probe.passThrough = true;

    ASSERT_EQ(debugSystem, nullptr);
    auto prims = capture(onDisplay);
    ASSERT_EQ(prims.size(), 1u);  // the probe's marker and nothing else
    EXPECT_EQ(prims[0].kind, Kind::PassThrough);

    debugSystem = &system;
    prims = capture(onDisplay);
    debugSystem = nullptr;
    probe.passThrough = false;
    resetCamera();
    // Drawables first, then the debug view: 4 points and 1 line.
    ASSERT_EQ(prims.size(), 1u + 4u + 1u);
    EXPECT_EQ(prims[0].kind, Kind::PassThrough);
    EXPECT_EQ(prims[1].kind, Kind::Point);
    EXPECT_EQ(prims[5].kind, Kind::Line);
}

// Taken by main right after initViewer, before any test moves the camera.
struct InitialState {
    float distance, elevation, azimuth;
    CameraTarget target;
    int drag;
    bool lighting, light0, normalize, colourMaterial, depthTest;
} initial;

TEST(ViewerState, InitialCameraAndRenderState)
{
    EXPECT_EQ(initial.distance, 10.0f);
    EXPECT_EQ(initial.elevation, 30.0f);
    EXPECT_EQ(initial.azimuth, -170.0f);
    EXPECT_EQ(initial.target.x, 0.0f);
    EXPECT_EQ(initial.target.y, 0.0f);
    EXPECT_EQ(initial.target.z, 0.0f);
    EXPECT_EQ(initial.drag, DragNone);
    EXPECT_TRUE(initial.lighting && initial.light0 && initial.normalize && initial.colourMaterial &&
                initial.depthTest);
}

// Both programs' entries of the per-program table.
TEST(ViewerState, PerProgramWindowsAndCameras)
{
    // Each program's window and camera are its view in the table that the
    // web pages read too (OrbitCamera.h), so the desktop and the pages agree.
    const struct {
        const char* program;
        const ViewerSettings& settings;
        const ProgramView& view;
    } cases[] = {
        {"flag", flagViewerSettings, flagProgramView},
        {"glider", gliderViewerSettings, gliderProgramView},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(c.settings.windowWidth, c.view.windowWidth);
        EXPECT_EQ(c.settings.windowHeight, c.view.windowHeight);
        EXPECT_EQ(c.settings.nearPlane, c.view.nearPlane);
        EXPECT_EQ(c.settings.farPlane, c.view.farPlane);
        EXPECT_EQ(c.settings.targetX, c.view.targetX);
        EXPECT_EQ(c.settings.targetY, c.view.targetY);
        EXPECT_EQ(c.settings.targetZ, c.view.targetZ);
    }
    EXPECT_EQ(flagViewerSettings.keyboard, &onKeyboard);
    EXPECT_EQ(flagViewerSettings.specialKey, &onSpecialKey);
    EXPECT_EQ(flagViewerSettings.overlay, nullptr);
    EXPECT_EQ(glutGet(GLUT_INIT_WINDOW_X), 100);
    EXPECT_EQ(glutGet(GLUT_INIT_WINDOW_Y), 100);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    registerDrawable(&probe);
    initViewer(&argc, argv, flagViewerSettings);

    initial = {cameraDistance,
               cameraElevation,
               cameraAzimuth,
               cameraTarget,
               dragMode,
               glIsEnabled(GL_LIGHTING) == GL_TRUE,
               glIsEnabled(GL_LIGHT0) == GL_TRUE,
               glIsEnabled(GL_NORMALIZE) == GL_TRUE,
               glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE,
               glIsEnabled(GL_DEPTH_TEST) == GL_TRUE};

    // The window is usable once it has been shown and drawn.
    if (!pumpUntil([] { return probe.draws > 0; })) {
        std::fprintf(stderr, "the window was never drawn\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
