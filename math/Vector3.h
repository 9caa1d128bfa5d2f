#pragma once

#include <cmath>

// Three-component double vector used for points, directions, velocities and
// forces. The solvers rely on the exact operation order of every operator
// below (reciprocal versus true division, x-y-z summation order), so do not
// "simplify" them.
struct Vector3 {
    double x;
    double y;
    double z;

    // constexpr, so that the programs' settings records are filled in before
    // any code runs, whatever the order of static initialisation.
    constexpr Vector3() : x(0.0), y(0.0), z(0.0) {}
    constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    // The vector that leads from the first point to the second.
    Vector3(const Vector3& first, const Vector3& second)
        : x(second.x - first.x), y(second.y - first.y), z(second.z - first.z) {}

    Vector3 operator+(const Vector3& b) const { return Vector3(x + b.x, y + b.y, z + b.z); }
    Vector3 operator-(const Vector3& b) const { return Vector3(x - b.x, y - b.y, z - b.z); }

    Vector3& operator+=(const Vector3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }

    Vector3 operator*(double s) const { return Vector3(s * x, s * y, s * z); }
    Vector3& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }

    // New-vector division multiplies by the reciprocal, formed once.
    Vector3 operator/(double s) const
    {
        const double r = 1.0 / s;
        return *this * r;
    }
    // In-place division divides each component: different rounding on purpose.
    Vector3& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    double dot(const Vector3& b) const { return x * b.x + y * b.y + z * b.z; }

    // Right-handed: (1,0,0) x (0,1,0) = (0,0,1).
    Vector3 cross(const Vector3& b) const
    {
        return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
    }

    double lengthSquared() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }

    // One division, three multiplications. The zero vector becomes NaN.
    void normalize()
    {
        const double l = std::sqrt(x * x + y * y + z * z);
        const double r = 1.0 / l;
        x *= r;
        y *= r;
        z *= r;
    }

    double distanceTo(const Vector3& b) const
    {
        const double dx = x - b.x;
        const double dy = y - b.y;
        const double dz = z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};
