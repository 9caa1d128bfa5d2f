// The flag program as a web page: the same program and clock steps, drawn
// with WebGL 2, with controls for its settings (flag.html, flag-page.js).
#include <cstddef>
#include <deque>
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include "Flag.h"
#include "FlagExperiments.h"
#include "FlagGeometry.h"
#include "FlagProgram.h"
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

extern "C" {

// Starts the reduced experiment of that name: 1, or 0 for an unknown name.
EMSCRIPTEN_KEEPALIVE int demo_experiment_start(const char* name)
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
EMSCRIPTEN_KEEPALIVE int demo_experiment_advance(int clockSteps)
{
    return experiment && experiment->advance(clockSteps) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double demo_experiment_progress() { return experiment ? experiment->progress() : 0.0; }

// The CSV so far, as `simbench experiment NAME --reduced` prints it once done.
EMSCRIPTEN_KEEPALIVE const char* demo_experiment_csv() { return experiment ? experiment->csv().c_str() : ""; }
}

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
