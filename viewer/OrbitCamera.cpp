/*
 * Builds the viewer's matrices from elementary factors, each helper multiplying its factor onto
 * the right of the matrix it is given, so the factor applied last acts on a vertex first.
 * frustumProjection overwrites its matrix, while applyOrbitCamera builds on what is already there,
 * so the projection has to be filled in first.
 */
#include "OrbitCamera.h"

#include <cmath>
#include <cstring>

namespace {

// m = m * b, each element summed left to right in float.
void multiply(float m[16], const float b[16])
{
    float r[16];
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r[c * 4 + row] = m[0 * 4 + row] * b[c * 4 + 0] + m[1 * 4 + row] * b[c * 4 + 1] +
                             m[2 * 4 + row] * b[c * 4 + 2] + m[3 * 4 + row] * b[c * 4 + 3];
        }
    }
    // The product is gathered in r because each result column reads all of m; writing in place
    // would feed new elements into later columns.
    std::memcpy(m, r, sizeof r);
}

void identity(float m[16])
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void translate(float m[16], float x, float y, float z)
{
    float t[16];
    identity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    multiply(m, t);
}

// glRotatef about a coordinate axis: sine and cosine in double, stored as
// float.
void rotate(float m[16], float degrees, int axis)
{
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    float r[16];
    identity(r);
    // Axis 0 is x; any other value turns about z.
    if (axis == 0) {
        r[5] = c;
        r[6] = s;
        r[9] = -s;
        r[10] = c;
    } else {
        r[0] = c;
        r[1] = s;
        r[4] = -s;
        r[5] = c;
    }
    multiply(m, r);
}

}  // namespace

void frustumProjection(float m[16], int width, int height, double nearPlane, double farPlane)
{
    // Example: 800 by 400 gives a = 2, so m[0] is n / 2 and m[5] is n.
    const int h = height > 0 ? height : 1;
    const float a = static_cast<float>(static_cast<double>(width) / static_cast<double>(h));
    const float l = -a;
    const float r = a;
    const float b = -1.0f;
    const float t = 1.0f;
    const float n = static_cast<float>(nearPlane);
    const float f = static_cast<float>(farPlane);
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = (2.0f * n) / (r - l);
    m[5] = (2.0f * n) / (t - b);
    m[8] = (r + l) / (r - l);
    m[9] = (t + b) / (t - b);
    m[10] = -(f + n) / (f - n);
    m[11] = -1.0f;
    m[14] = -(2.0f * f * n) / (f - n);
}

void applyOrbitCamera(float m[16], const OrbitCameraState& camera)
{
    translate(m, 0.0f, 0.0f, -camera.distance);
    // At elevation 90 this turn is zero and the view looks straight down z; at 30 it is -60
    // degrees.
    rotate(m, camera.elevation - 90.0f, 0);
    rotate(m, camera.azimuth, 2);
    translate(m, -camera.target[0], -camera.target[1], -camera.target[2]);
}

void cameraProjection(float m[16], int width, int height, double nearPlane, double farPlane,
                      const OrbitCameraState& camera)
{
    frustumProjection(m, width, height, nearPlane, farPlane);
    applyOrbitCamera(m, camera);
}
