// The flag program as a web page: the same scene and clock steps, drawn with
// WebGL 2, with controls for the wind, the Verlet relaxation passes and the
// springs' stiffness (flag.html, flag-page.js).
#include <cstddef>
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten.h>

#include "Flag.h"
#include "FlagGeometry.h"
#include "FlagScene.h"
#include "SpringSystem.h"
#include "VerletSystem.h"
#include "WebPage.h"
#include "WebRenderer.h"

namespace {

class FlagPage : public WebScene {
public:
    FlagPage() : settings(flagProgramSettings), scene(new FlagScene(settings)) {}

    void rebuild() override
    {
        delete scene;
        scene = new FlagScene(settings);
    }
    void clockStep() override { scene->clockStep(); }
    std::vector<const ParticleSystem*> tracedSystems() const override
    {
        return {scene->verletSystem.get(), scene->springSystem.get()};
    }

    void createBuffers()
    {
        const std::size_t count = flagTriangleVertexCount(*scene->flagA);
        flagVertices.resize(count);
        flagA.create(static_cast<int>(count), true);
        flagB.create(static_cast<int>(count), true);
        const std::vector<LitVertex> scenery = sceneryTriangles(settings);
        sceneryCount = static_cast<int>(scenery.size());
        sceneryBuffer.create(sceneryCount, false);
        sceneryBuffer.fill(scenery.data(), sceneryCount);
    }

    // The desktop's order: scenery, flag A, flag B.
    void draw(WebRenderer& renderer) override
    {
        renderer.draw(sceneryBuffer, GL_TRIANGLES, 0, sceneryCount);
        drawFlag(renderer, *scene->flagA, flagA);
        drawFlag(renderer, *scene->flagB, flagB);
    }

    // The controls act on the running scene and on every later reset.
    void setWindScale(double scale)
    {
        // 1.0 gives the program's wind exactly.
        settings.wind = flagProgramSettings.wind * scale;
        scene->setWind(settings.wind);
    }
    void setRelaxationPasses(int passes)
    {
        settings.verletRelaxationPasses = passes;
        scene->verletSystem->relaxationPasses = passes;
    }
    void setSpringStiffness(double stiffness)
    {
        settings.springStiffness = stiffness;
        scene->setSpringStiffness(stiffness);
    }

private:
    // Rewritten in place every frame: nothing allocated.
    void drawFlag(WebRenderer& renderer, Flag& flag, GpuBuffer& buffer)
    {
        fillFlagTriangles(flag, flagVertices.data());
        const int count = static_cast<int>(flagVertices.size());
        buffer.fill(flagVertices.data(), count);
        renderer.draw(buffer, GL_TRIANGLES, 0, count);
    }

    FlagSettings settings;
    FlagScene* scene;
    std::vector<LitVertex> flagVertices;
    GpuBuffer flagA;
    GpuBuffer flagB;
    GpuBuffer sceneryBuffer;
    int sceneryCount = 0;
};

FlagPage* page = nullptr;
WebRenderer renderer;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void flag_set_wind_scale(double scale) { page->setWindScale(scale); }
EMSCRIPTEN_KEEPALIVE void flag_set_relaxation_passes(int passes) { page->setRelaxationPasses(passes); }
EMSCRIPTEN_KEEPALIVE void flag_set_spring_stiffness(double stiffness) { page->setSpringStiffness(stiffness); }

}  // extern "C"

int main()
{
    if (!renderer.create("#view")) {
        return 1;
    }
    page = new FlagPage();
    page->createBuffers();
    const FlagSettings& s = flagProgramSettings;
    const WebPageSettings pageSettings = {
        flagProgramView,
        {flagClearColour[0], flagClearColour[1], flagClearColour[2], flagClearColour[3]},
        s.clockStepsPerSecond, s.maxStepsPerCall, s.timeScale};
    startWebPage(*page, renderer, pageSettings);
    return 0;
}
