// The flag program as a web page: the same program and clock steps, drawn
// with WebGL 2, with controls for its settings (flag.html, flag-page.js).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "Flag.h"
#include "FlagExperiments.h"
#include "FlagGeometry.h"
#include "FlagProgram.h"
#include "PageExports.h"
#include "ProgramTables.h"
#include "WebPage.h"
#include "WebRenderer.h"

namespace {

class FlagPage final : public PageView {
public:
    explicit FlagPage(FlagProgram& shown) : program(shown)
    {
        const std::vector<LitVertex> scenery = sceneryTriangles(program.settings(), program.methods());
        sceneryCount = static_cast<int>(scenery.size());
        sceneryBuffer.create(sceneryCount, false);
        sceneryBuffer.fill(scenery.data(), sceneryCount);
        // A buffer per method, and a pole for each optional one.
        for (const ClothMethod& method : program.methods()) {
            flags.emplace_back();
            poles.emplace_back();
            if (method.optional) {
                const std::vector<LitVertex> pole = poleTriangles(program.settings(), method.poleX);
                poles.back().count = static_cast<int>(pole.size());
                poles.back().buffer.create(poles.back().count, false);
                poles.back().buffer.fill(pole.data(), poles.back().count);
            }
        }
    }

    // Every pole of the scene from the ground to its top, and the room its
    // flag takes round it: a flag as wide as it is reaches that far from
    // its pole whichever way the wind takes it.
    bool frame(const Program&, float lo[3], float hi[3]) const override
    {
        const FlagSettings& s = program.settings();
        lo[0] = lo[1] = lo[2] = INFINITY;
        hi[0] = hi[1] = hi[2] = -INFINITY;
        for (const Cloth& cloth : program.scene().cloths) {
            const double x = cloth.method->poleX;
            lo[0] = std::min(lo[0], static_cast<float>(x - s.width));
            hi[0] = std::max(hi[0], static_cast<float>(x + s.width));
            lo[1] = std::min(lo[1], static_cast<float>(s.poleY - s.width));
            hi[1] = std::max(hi[1], static_cast<float>(s.poleY + s.width));
            lo[2] = std::min(lo[2], 0.0f);
            hi[2] = std::max(hi[2], static_cast<float>(s.poleTopZ));
        }
        return lo[0] <= hi[0];
    }

    // The desktop's order: the scenery, then the flags in list order, an
    // optional flag after its own pole.
    void draw(WebRenderer& renderer) override
    {
        FlagScene& scene = program.scene();
        renderer.draw(sceneryBuffer, GL_TRIANGLES, 0, sceneryCount);
        for (Cloth& cloth : scene.cloths) {
            const std::size_t m = static_cast<std::size_t>(cloth.method - program.methods().data());
            if (cloth.method->optional) {
                renderer.draw(poles[m].buffer, GL_TRIANGLES, 0, poles[m].count);
            }
            drawFlag(renderer, *cloth.flag, flags[m]);
        }
    }

private:
    struct Shape {
        GpuBuffer buffer;
        int count = 0;
    };

    // Rewritten in place every frame; the cloth's cells (a setting) can
    // change its size, and only then are the buffers made anew.
    void drawFlag(WebRenderer& renderer, Flag& flag, Shape& shape)
    {
        const std::size_t count = flagTriangleVertexCount(flag);
        if (flagVertices.size() < count) {
            flagVertices.resize(count);
        }
        if (shape.buffer.capacity < static_cast<int>(count)) {
            if (shape.buffer.capacity > 0) {
                shape.buffer.release();
            }
            shape.buffer.create(static_cast<int>(count), true);
        }
        fillFlagTriangles(flag, flagVertices.data());
        shape.buffer.fill(flagVertices.data(), static_cast<int>(count));
        renderer.draw(shape.buffer, GL_TRIANGLES, 0, static_cast<int>(count));
    }

    FlagProgram& program;
    std::vector<LitVertex> flagVertices;
    std::deque<Shape> flags;
    std::deque<Shape> poles;
    GpuBuffer sceneryBuffer;
    int sceneryCount = 0;
};

FlagProgram* program = nullptr;
FlagPage* page = nullptr;
WebRenderer renderer;
// The Experiments panel's run: the reduced experiment, advanced in slices
// between frames so that the page stays responsive.
FlagExperiment* experiment = nullptr;

}  // namespace

// [{method, name, label, colour, description, poleX, switchLabel}] of every
// method in the list; switchLabel is the label of an optional cloth's
// switch ("" for one always there).
const char* demo_cloth_methods_json()
{
    static std::string out;
    out = "[";
    for (const ClothMethod& m : program->methods()) {
        out += out.size() > 1 ? ",{\"method\":" : "{\"method\":";
        appendJsonString(out, m.method);
        out += ",\"name\":";
        appendJsonString(out, m.name);
        out += ",\"label\":";
        appendJsonString(out, m.label);
        out += ",\"colour\":";
        appendJsonString(out, m.colour);
        out += ",\"description\":";
        appendJsonString(out, m.description);
        out += ",\"poleX\":";
        out += std::to_string(static_cast<int>(m.poleX));
        out += ",\"switchLabel\":";
        appendJsonString(out, m.optional && !m.settings.empty() ? m.settings.front().label : "");
        out += '}';
    }
    out += ']';
    return out.c_str();
}

// Starts the reduced experiment of that name: 1, or 0 for an unknown name.
int demo_experiment_start(const char* name)
{
    if (!FlagExperiment::exists(name)) {
        return 0;
    }
    delete experiment;
    experiment = new FlagExperiment(name, true);
    return 1;
}

// Runs at most that many clock steps of the experiment: 1 while runs
// remain.
int demo_experiment_advance(int clockSteps)
{
    return experiment && experiment->advance(clockSteps) ? 1 : 0;
}

double demo_experiment_progress() { return experiment ? experiment->progress() : 0.0; }

// The CSV so far, as `simbench experiment NAME --reduced` prints it once done.
const char* demo_experiment_csv() { return experiment ? experiment->csv().c_str() : ""; }

int main()
{
    if (!renderer.create("#view")) {
        return 1;
    }
    program = new FlagProgram();
    page = new FlagPage(*program);
    startWebPage(*program, *page, renderer, flagClearColour, 20, "flag");
    return 0;
}
