#pragma once

// The viewer's orbit camera, built independently of the viewer's own
// rotations: an eye on a sphere around the target looking at it with world z
// up, and a frustum of +-aspect by +-1 at the near plane. Tests compare it
// with the matrix the GL holds, and use it to find where the programs draw
// world points on the screen.

#include <array>

struct OrbitCamera {
    double distance;
    double elevation;  // degrees above the horizontal
    double azimuth;    // degrees
    std::array<double, 3> target;
    double nearPlane;
    double farPlane;
};

using Matrix4 = std::array<double, 16>;  // column-major, as the GL stores it

// Frustum times view, for a window of width x height pixels. A height of 0
// counts as 1, as in the viewer.
Matrix4 cameraMatrix(const OrbitCamera& camera, double width, double height);

// Window pixel of a world point, y down as X counts it; false when the point
// is not beyond the near plane.
bool projectToWindow(const OrbitCamera& camera, int width, int height, double x, double y, double z, double& px,
                     double& py);
