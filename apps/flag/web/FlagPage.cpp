// The flag program as a web page: the same program and clock steps, drawn
// with WebGL 2, with controls for its settings (flag.html, flag-page.js).
#include <cstddef>
#include <vector>

#include <GLES3/gl3.h>

#include "Flag.h"
#include "FlagGeometry.h"
#include "FlagProgram.h"
#include "WebPage.h"
#include "WebRenderer.h"

namespace {

class FlagPage final : public PageView {
public:
    explicit FlagPage(FlagProgram& shown) : program(shown)
    {
        const std::size_t count = flagTriangleVertexCount(*program.scene().flagA);
        flagVertices.resize(count);
        flagA.create(static_cast<int>(count), true);
        flagB.create(static_cast<int>(count), true);
        const std::vector<LitVertex> scenery = sceneryTriangles(program.settings());
        sceneryCount = static_cast<int>(scenery.size());
        sceneryBuffer.create(sceneryCount, false);
        sceneryBuffer.fill(scenery.data(), sceneryCount);
    }

    // The desktop's order: scenery, flag A, flag B.
    void draw(WebRenderer& renderer) override
    {
        renderer.draw(sceneryBuffer, GL_TRIANGLES, 0, sceneryCount);
        drawFlag(renderer, *program.scene().flagA, flagA);
        drawFlag(renderer, *program.scene().flagB, flagB);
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

    FlagProgram& program;
    std::vector<LitVertex> flagVertices;
    GpuBuffer flagA;
    GpuBuffer flagB;
    GpuBuffer sceneryBuffer;
    int sceneryCount = 0;
};

FlagProgram* program = nullptr;
FlagPage* page = nullptr;
WebRenderer renderer;

}  // namespace

int main()
{
    if (!renderer.create("#view")) {
        return 1;
    }
    program = new FlagProgram();
    page = new FlagPage(*program);
    startWebPage(*program, *page, renderer, flagClearColour);
    return 0;
}
