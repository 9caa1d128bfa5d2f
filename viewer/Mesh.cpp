#include "Mesh.h"

#include <cmath>
#include <utility>

// Both shapes repeat the libraries' own arithmetic, single precision where
// they keep single precision, so that the vertices come out bit for bit.
// The libraries take the double sine of a float angle: std::sin of a float
// would be the float sine, which differs in the last bit for some angles.

namespace {

constexpr double pi = 3.14159265358979323846;

ShapeVertex shapeVertex(float x, float y, float z, float nx, float ny, float nz)
{
    return ShapeVertex{{x, y, z}, {nx, ny, nz}};
}

void appendTriangles(const std::vector<ShapeVertex>& vertices, const std::vector<int>& triangles,
                     std::vector<ShapeVertex>& out)
{
    for (int index : triangles) {
        out.push_back(vertices[static_cast<std::size_t>(index)]);
    }
}

}  // namespace

void appendStripTriangles(const std::vector<int>& strip, std::vector<int>& triangles)
{
    for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
        int a = strip[k];
        int b = strip[k + 1];
        const int c = strip[k + 2];
        if (k % 2 == 1) {
            std::swap(a, b);  // every other triangle is turned round to keep the winding
        }
        if (a == b || b == c || a == c) {
            continue;  // no area, nothing drawn
        }
        triangles.insert(triangles.end(), {a, b, c});
    }
}

std::vector<ShapeVertex> cylinderTriangles(double baseRadius, double topRadius, double height, int slices,
                                           int stacks)
{
    const float deltaRadius = static_cast<float>(baseRadius - topRadius);
    const float length = static_cast<float>(std::sqrt(deltaRadius * deltaRadius + height * height));
    const float zNormal = deltaRadius / length;
    const float xyNormalRatio = static_cast<float>(height / length);

    std::vector<float> sinCache(static_cast<std::size_t>(slices) + 1);
    std::vector<float> cosCache(sinCache.size());
    std::vector<float> sinNormal(sinCache.size());
    std::vector<float> cosNormal(sinCache.size());
    for (int i = 0; i < slices; ++i) {
        const float angle = static_cast<float>(2 * pi * i / slices);
        sinNormal[static_cast<std::size_t>(i)] = static_cast<float>(xyNormalRatio * std::sin(static_cast<double>(angle)));
        cosNormal[static_cast<std::size_t>(i)] = static_cast<float>(xyNormalRatio * std::cos(static_cast<double>(angle)));
        sinCache[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(static_cast<double>(angle)));
        cosCache[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(static_cast<double>(angle)));
    }
    // The last slice closes the circle on the first.
    const std::size_t last = static_cast<std::size_t>(slices);
    sinCache[last] = sinCache[0];
    cosCache[last] = cosCache[0];
    sinNormal[last] = sinNormal[0];
    cosNormal[last] = cosNormal[0];

    std::vector<ShapeVertex> out;
    std::vector<ShapeVertex> strip;
    std::vector<int> order;
    std::vector<int> triangles;
    for (int j = 0; j < stacks; ++j) {
        const float zLow = static_cast<float>(j * height / stacks);
        const float zHigh = static_cast<float>((j + 1) * height / stacks);
        const float radiusLow =
            static_cast<float>(baseRadius - deltaRadius * (static_cast<float>(j) / static_cast<float>(stacks)));
        const float radiusHigh =
            static_cast<float>(baseRadius - deltaRadius * (static_cast<float>(j + 1) / static_cast<float>(stacks)));
        strip.clear();
        for (std::size_t i = 0; i <= last; ++i) {
            strip.push_back(shapeVertex(radiusLow * sinCache[i], radiusLow * cosCache[i], zLow, sinNormal[i],
                                        cosNormal[i], zNormal));
            strip.push_back(shapeVertex(radiusHigh * sinCache[i], radiusHigh * cosCache[i], zHigh, sinNormal[i],
                                        cosNormal[i], zNormal));
        }
        order.resize(strip.size());
        for (std::size_t k = 0; k < strip.size(); ++k) {
            order[k] = static_cast<int>(k);
        }
        triangles.clear();
        appendStripTriangles(order, triangles);
        appendTriangles(strip, triangles, out);
    }
    return out;
}

namespace {

// Sines and cosines of n equal steps round a circle (or half of one), the
// table GLUT builds its sphere from; n < 0 turns the other way.
void circleTable(int n, bool halfCircle, std::vector<float>& sint, std::vector<float>& cost)
{
    const std::size_t size = static_cast<std::size_t>(n < 0 ? -n : n);
    const float angle = (halfCircle ? 1 : 2) * static_cast<float>(pi) / static_cast<float>(n == 0 ? 1 : n);
    sint.assign(size + 1, 0.0f);
    cost.assign(size + 1, 0.0f);
    cost[0] = 1.0f;
    for (std::size_t i = 1; i < size; ++i) {
        const float a = angle * static_cast<float>(i);
        sint[i] = static_cast<float>(std::sin(static_cast<double>(a)));
        cost[i] = static_cast<float>(std::cos(static_cast<double>(a)));
    }
    if (halfCircle) {
        sint[size] = 0.0f;
        cost[size] = -1.0f;
    } else {
        sint[size] = sint[0];
        cost[size] = cost[0];
    }
}

}  // namespace

std::vector<ShapeVertex> solidSphereTriangles(double radiusIn, int slices, int stacks)
{
    const float radius = static_cast<float>(radiusIn);
    std::vector<float> sint1, cost1, sint2, cost2;
    circleTable(-slices, false, sint1, cost1);
    circleTable(stacks, true, sint2, cost2);

    // The top, the rings from top to bottom, the bottom.
    std::vector<ShapeVertex> vertices;
    vertices.push_back(shapeVertex(0.0f, 0.0f, radius, 0.0f, 0.0f, 1.0f));
    for (int i = 1; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const float x = cost1[static_cast<std::size_t>(j)] * sint2[static_cast<std::size_t>(i)];
            const float y = sint1[static_cast<std::size_t>(j)] * sint2[static_cast<std::size_t>(i)];
            const float z = cost2[static_cast<std::size_t>(i)];
            vertices.push_back(shapeVertex(x * radius, y * radius, z * radius, x, y, z));
        }
    }
    const int bottom = static_cast<int>(vertices.size());
    vertices.push_back(shapeVertex(0.0f, 0.0f, -radius, 0.0f, 0.0f, -1.0f));

    // One strip per stack, each closing its ring on the first slice.
    std::vector<int> triangles;
    std::vector<int> strip;
    for (int i = 0; i < stacks; ++i) {
        strip.clear();
        for (int j = 0; j <= slices; ++j) {
            const int k = j % slices;
            if (i == 0) {
                strip.insert(strip.end(), {1 + k, 0});
            } else if (i == stacks - 1) {
                strip.insert(strip.end(), {bottom, 1 + (i - 1) * slices + k});
            } else {
                strip.insert(strip.end(), {1 + i * slices + k, 1 + (i - 1) * slices + k});
            }
        }
        appendStripTriangles(strip, triangles);
    }
    std::vector<ShapeVertex> out;
    appendTriangles(vertices, triangles, out);
    return out;
}
