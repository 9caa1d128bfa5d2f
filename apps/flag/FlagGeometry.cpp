/*
 * Builds the flag program's triangles as plain vertex data. The cloth is written into a buffer the
 * caller has sized with flagTriangleVertexCount(), so it can be refilled for each draw, while the
 * ground and poles come back as new vectors. Both pole functions place their cylinders through
 * appendPole() with the dimensions from flagScenery(), so an optional cloth's pole looks like the
 * others.
 */
#include "FlagGeometry.h"

#include "Flag.h"
#include "FlagScene.h"

namespace {

LitVertex litVertex(const Vector3& position, const Vector3& normal, const float colour[3])
{
    return LitVertex{{static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)},
                     {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)},
                     {colour[0], colour[1], colour[2]}};
}

// A pole of the scenery standing at (x, poleY).
void appendPole(const FlagScenery& s, double x, std::vector<LitVertex>& out)
{
    // The cylinder is built around the z axis, so only x and y are shifted and its foot stays at
    // its own height.
    const std::vector<ShapeVertex> pole =
        cylinderTriangles(s.poleRadius, s.poleRadius, s.poleHeight, s.poleSlices, s.poleStacks);
    for (const ShapeVertex& p : pole) {
        LitVertex v{};
        v.position[0] = static_cast<float>(p.position[0] + x);
        v.position[1] = static_cast<float>(p.position[1] + s.poleY);
        v.position[2] = p.position[2];
        for (int c = 0; c < 3; ++c) {
            v.normal[c] = p.normal[c];
            v.colour[c] = s.poleColour[c];
        }
        out.push_back(v);
    }
}

}  // namespace

std::size_t flagTriangleVertexCount(const Flag& flag)
{
    // Fewer than two rows or columns enclose no cell. With 13 rows and 21 columns of particles the
    // count is 6 * 12 * 20 = 1440.
    if (flag.rows < 2 || flag.columns < 2) {
        return 0;
    }
    return 6 * static_cast<std::size_t>(flag.rows - 1) * static_cast<std::size_t>(flag.columns - 1);
}

void fillFlagTriangles(Flag& flag, LitVertex* out)
{
    // Must come before the walk below, which reads the normals.
    flag.computeVertexNormals();
    const Flag& f = flag;
    const std::size_t columns = static_cast<std::size_t>(f.columns);
    f.forEachDrawnTriangle([&f, &out, columns](std::size_t a, std::size_t b, std::size_t c) {
        for (std::size_t k : {a, b, c}) {
            float rgb[3];
            // Particles are numbered row by row, so the remainder is the column: with 21 columns,
            // particle 25 is in column 4. Writing through out has no bound of its own and relies
            // on the caller's count.
            f.columnColour(static_cast<int>(k % columns), rgb);
            *out++ = litVertex(f.particles[k].position, f.normals[k], rgb);
        }
    });
}

FlagScenery flagScenery(const FlagSettings& settings, const std::vector<ClothMethod>& methods)
{
    std::vector<double> poles;
    for (const ClothMethod& method : methods) {
        if (!method.optional) {
            poles.push_back(method.poleX);
        }
    }
    // The ground lies 5 cm below the solvers' ground plane (z = 0), so that
    // resting cloth does not fight the square for depth.
    FlagScenery s = {
        {0.7f, 0.7f, 0.7f},
        {0.0f, 0.0f, 1.0f},
        {{-10.0f, -10.0f, -0.05f}, {10.0f, -10.0f, -0.05f}, {10.0f, 10.0f, -0.05f}, {-10.0f, 10.0f, -0.05f}},
        {0.7f, 0.7f, 0.9f},
        0.03,
        settings.poleTopZ,
        20,
        2,
        poles,
        settings.poleY,
    };
    return s;
}

std::vector<LitVertex> sceneryTriangles(const FlagSettings& settings, const std::vector<ClothMethod>& methods)
{
    const FlagScenery s = flagScenery(settings, methods);
    std::vector<LitVertex> out;
    auto ground = [&s, &out](int corner) {
        LitVertex v{};
        for (int c = 0; c < 3; ++c) {
            v.position[c] = s.groundCorners[corner][c];
            v.normal[c] = s.groundNormal[c];
            v.colour[c] = s.groundColour[c];
        }
        out.push_back(v);
    };
    // The polygon as the fan of its first corner.
    for (int corner : {0, 1, 2, 0, 2, 3}) {
        ground(corner);
    }
    for (double x : s.poleX) {
        appendPole(s, x, out);
    }
    return out;
}

std::vector<LitVertex> poleTriangles(const FlagSettings& settings, double poleX)
{
    std::vector<LitVertex> out;
    // Only the pole's size, colour and y are used from this scenery; its list of pole positions
    // plays no part, as x is given.
    appendPole(flagScenery(settings), poleX, out);
    return out;
}
