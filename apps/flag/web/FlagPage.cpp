// The flag program as a web page: the same program and clock steps, drawn
// with WebGL 2, with controls for its settings (flag.html, flag-page.js).
#include <cstddef>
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
        fitCloth();
        const std::vector<LitVertex> scenery = sceneryTriangles(program.settings());
        sceneryCount = static_cast<int>(scenery.size());
        sceneryBuffer.create(sceneryCount, false);
        sceneryBuffer.fill(scenery.data(), sceneryCount);
        const std::vector<LitVertex> pole = thirdPoleTriangles(program.settings());
        thirdPoleCount = static_cast<int>(pole.size());
        thirdPoleBuffer.create(thirdPoleCount, false);
        thirdPoleBuffer.fill(pole.data(), thirdPoleCount);
    }

    // The desktop's order: scenery, flag A, flag B; then, while the third
    // flag is on, its pole and its cloth.
    void draw(WebRenderer& renderer) override
    {
        fitCloth();
        const FlagScene& scene = program.scene();
        renderer.draw(sceneryBuffer, GL_TRIANGLES, 0, sceneryCount);
        drawFlag(renderer, *scene.flagA, flagA);
        drawFlag(renderer, *scene.flagB, flagB);
        if (scene.flagC) {
            renderer.draw(thirdPoleBuffer, GL_TRIANGLES, 0, thirdPoleCount);
            drawFlag(renderer, *scene.flagC, flagC);
        }
    }

private:
    // The cloth's vertices and buffers sized for the flags' cells, which a
    // run or a setting may change: allocated again only when they do.
    void fitCloth()
    {
        const std::size_t count = flagTriangleVertexCount(*program.scene().flagA);
        if (count == flagVertices.size() && flagA.buffer != 0) {
            return;
        }
        flagVertices.resize(count);
        for (GpuBuffer* buffer : {&flagA, &flagB, &flagC}) {
            if (buffer->buffer != 0) {
                buffer->release();
            }
            buffer->create(static_cast<int>(count), true);
        }
    }

    // Rewritten in place every frame: nothing allocated.
    void drawFlag(WebRenderer& renderer, Flag& flag, GpuBuffer& buffer)
    {
        fillFlagTriangles(flag, flagVertices.data());
        const int count = static_cast<int>(flagVertices.size());
        buffer.fill(flagVertices.data(), count);
        renderer.draw(buffer, GL_TRIANGLES, 0, count);
    }

    FlagProgram& program;
    std::vector<LitVertex> flagVertices;
    GpuBuffer flagA;
    GpuBuffer flagB;
    GpuBuffer flagC;
    GpuBuffer sceneryBuffer;
    int sceneryCount = 0;
    GpuBuffer thirdPoleBuffer;
    int thirdPoleCount = 0;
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
