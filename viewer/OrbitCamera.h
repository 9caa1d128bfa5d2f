#pragma once

// The orbit camera's state, start, drag rules and matrices, free of GL and
// of any window system: the desktop viewer and the web pages share them.

#include "ProgramView.h"

// Where the orbit camera starts: distance to the target, elevation and
// azimuth in degrees.
constexpr float initialCameraDistance = 10.0f;
constexpr float initialCameraElevation = 30.0f;
constexpr float initialCameraAzimuth = -170.0f;


// The orbit camera's drag rules, free of any window system: the desktop
// viewer and the web pages turn and zoom the camera with these. dx and dy
// are the integer pixel differences last position - new position, so dy is
// positive when the pointer moved up. The increments are formed in double
// and the sums stored as float.

// Left drag: 4 pixels per degree; the elevation stays within [0, 90], the
// azimuth is never wrapped.
inline void turnCamera(float& elevation, float& azimuth, int dx, int dy)
{
    double e = static_cast<double>(elevation) + 0.25 * dy;
    if (e < 0.0) {
        e = 0.0;
    } else if (e > 90.0) {
        e = 90.0;
    }
    elevation = static_cast<float>(e);
    azimuth = static_cast<float>(static_cast<double>(azimuth) - 0.25 * dx);
}

// Shift + left drag: 10 pixels per unit of distance, kept within [2, 1000].
inline void zoomCamera(float& distance, int dy)
{
    double d = static_cast<double>(distance) + 0.1 * dy;
    if (d < 2.0) {
        d = 2.0;
    } else if (d > 1000.0) {
        d = 1000.0;
    }
    distance = static_cast<float>(d);
}

// What a left drag does, decided when the button goes down (Shift: zoom)
// and kept for the whole drag; the desktop viewer and the pages share it.
enum DragMode { DragNone = 0, DragRotate = 1, DragZoom = 2 };

inline int dragModeOnPress(bool leftButton, bool shift)
{
    return leftButton ? (shift ? DragZoom : DragRotate) : DragNone;
}

// A pointer at (x, y) during a drag of that mode, last at (lastX, lastY):
// turns or zooms the camera by the whole-pixel difference last - new, and
// remembers (x, y). True if the camera changed.
inline bool dragCamera(int mode, int& lastX, int& lastY, int x, int y, float& elevation, float& azimuth,
                       float& distance)
{
    const int dx = lastX - x;
    const int dy = lastY - y;  // positive when the pointer moved up
    lastX = x;
    lastY = y;
    if (mode == DragRotate) {
        turnCamera(elevation, azimuth, dx, dy);
        return true;
    }
    if (mode == DragZoom) {
        zoomCamera(distance, dy);
        return true;
    }
    return false;
}

// The camera state the desktop viewer keeps (degrees, world units).
struct OrbitCameraState {
    float distance;
    float elevation;
    float azimuth;
    float target[3];
};

// Matrices are column-major float[16], as the GL stores them. Each factor is
// formed and multiplied in single precision as GL 1.1 does, in the order the
// desktop viewer issues its calls, so that a renderer without the matrix
// stack draws with the same bits.

// The desktop's bare projection after a reshape: the frustum (-a, a, -1, 1,
// near, far) with a = width / height rounded to float; a height of 0
// counts as 1.
void frustumProjection(float matrix[16], int width, int height, double nearPlane, double farPlane);

// Multiplies the camera onto matrix, as the desktop's display does onto the
// projection: translate (0, 0, -distance), rotate (elevation - 90) about x,
// rotate azimuth about z, translate -target.
void applyOrbitCamera(float matrix[16], const OrbitCameraState& camera);

// The desktop's projection with the camera in it: frustumProjection, then
// applyOrbitCamera.
void cameraProjection(float matrix[16], int width, int height, double nearPlane, double farPlane,
                      const OrbitCameraState& camera);
