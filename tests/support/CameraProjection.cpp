/*
 * Builds the matrix of a camera orbiting a target and carries world points through it to window
 * pixels. cameraMatrix derives the eye and its axes from the angles, then has multiply join
 * frustum and view; projectToWindow applies the result, divides by w and scales to the window.
 * Matrices are column-major, with an entry at col * 4 + row, and no state is kept between calls.
 */
#include "CameraProjection.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives a times b, so a point meets b first and a second.
Matrix4 multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) {
                s += a[k * 4 + row] * b[col * 4 + k];
            }
            r[col * 4 + row] = s;
        }
    }
    return r;
}

}  // namespace

Matrix4 cameraMatrix(const OrbitCamera& camera, double width, double height)
{
    const double d = camera.distance;
    const double e = camera.elevation * kPi / 180.0;
    const double a = camera.azimuth * kPi / 180.0;
    const std::array<double, 3>& target = camera.target;
    // At azimuth 0 and elevation 0 the eye sits d before the target along y, looking towards +y.
    const double eye[3] = {target[0] - d * std::cos(e) * std::sin(a), target[1] - d * std::cos(e) * std::cos(a),
                           target[2] + d * std::sin(e)};
    double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) {
        v /= fl;
    }
    double s[3] = {f[1], -f[0], 0.0};  // f x (0, 0, 1)
    // Needs a view direction off the vertical: looking straight up or down, s has no length to
    // divide by.
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    s[0] /= sl;
    s[1] /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    // The rows are right, up and backwards, because the GL's eye space looks along -z.
    Matrix4 view = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0, 0, 0, 0, 1};
    view[12] = -(s[0] * eye[0] + s[1] * eye[1] + s[2] * eye[2]);
    view[13] = -(u[0] * eye[0] + u[1] * eye[1] + u[2] * eye[2]);
    view[14] = (f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2]);

    const double aspect = width / (height > 0 ? height : 1.0);
    const double n = camera.nearPlane;
    const double far = camera.farPlane;
    // The -1 puts the distance ahead of the eye into w, which the later division uses for
    // perspective.
    const Matrix4 frustum = {n / aspect, 0, 0, 0, 0, n, 0, 0, 0, 0, -(far + n) / (far - n), -1, 0, 0,
                             -2 * far * n / (far - n), 0};
    return multiply(frustum, view);
}

bool projectToWindow(const OrbitCamera& camera, int width, int height, double x, double y, double z, double& px,
                     double& py)
{
    const Matrix4 m = cameraMatrix(camera, width, height);
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }
    // w is the distance in front of the eye along the view direction.
    if (clip[3] <= camera.nearPlane) {
        return false;
    }
    px = (clip[0] / clip[3] + 1.0) / 2.0 * width;
    // Clip y points up and window y down, hence the subtraction: y equal to w lands on row 0.
    py = (1.0 - clip[1] / clip[3]) / 2.0 * height;
    return true;
}
