// The flag program as a web page: the same scene and clock steps, drawn with
// WebGL 2, with controls for the wind, the Verlet relaxation passes and the
// springs' stiffness (flag.html, flag-page.js).
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten.h>

#include "Flag.h"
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
        return {scene->verletSystem, scene->springSystem};
    }

    void createBuffers()
    {
        const Flag& f = *scene->flagA;
        const int cells = (f.rows - 1) * (f.columns - 1);
        flagVertices.resize(static_cast<size_t>(cells) * 6);
        flagA.create(cells * 6, true);
        flagB.create(cells * 6, true);
        createScenery();
    }

    void draw(WebRenderer& renderer) override
    {
        drawScenery(renderer);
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
    void createScenery();
    void drawScenery(WebRenderer& renderer);

    void drawFlag(WebRenderer& renderer, Flag& f, GpuBuffer& buffer)
    {
        f.computeVertexNormals();
        int n = 0;
        auto vertex = [&](int i, int j) {
            const size_t k = static_cast<size_t>(i * f.columns + j);
            WebVertex& v = flagVertices[static_cast<size_t>(n++)];
            const Vector3& p = f.particles[k].position;
            v.position[0] = static_cast<float>(p.x);
            v.position[1] = static_cast<float>(p.y);
            v.position[2] = static_cast<float>(p.z);
            v.normal[0] = static_cast<float>(f.normals[k].x);
            v.normal[1] = static_cast<float>(f.normals[k].y);
            v.normal[2] = static_cast<float>(f.normals[k].z);
            f.columnColour(j, v.colour);
        };
        for (int i = 0; i + 1 < f.rows; ++i) {
            for (int j = 0; j + 1 < f.columns; ++j) {
                vertex(i, j);
                vertex(i + 1, j);
                vertex(i, j + 1);
                vertex(i + 1, j + 1);
                vertex(i, j + 1);
                vertex(i + 1, j);
            }
        }
        buffer.fill(flagVertices.data(), n);
        renderer.draw(buffer, GL_TRIANGLES, 0, n);
    }

    FlagSettings settings;
    FlagScene* scene;
    std::vector<WebVertex> flagVertices;
    GpuBuffer flagA;
    GpuBuffer flagB;
    GpuBuffer ground;
    int groundCount = 0;
};

// Temporary scenery: the ground square only.
void FlagPage::createScenery()
{
    const WebVertex corners[6] = {
        {{-10.0f, -10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
        {{10.0f, -10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
        {{10.0f, 10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
        {{-10.0f, -10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
        {{10.0f, 10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
        {{-10.0f, 10.0f, -0.05f}, {0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f}},
    };
    ground.create(6, false);
    ground.fill(corners, 6);
    groundCount = 6;
}

void FlagPage::drawScenery(WebRenderer& renderer) { renderer.draw(ground, GL_TRIANGLES, 0, groundCount); }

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
        2.0, 400.0, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, s.clockStepsPerSecond, s.maxStepsPerCall,
        s.timeScale};
    startWebPage(*page, renderer, pageSettings);
    return 0;
}
