// The glider program as a web page: the same program, terrain loader and
// clock steps, drawn with WebGL 2; the status line as text in #status; the
// arrow keys, F1 and on-screen buttons steer; a grayscale JPEG from the
// page's file input or a drop replaces the terrain (glider.html,
// glider-page.js).
#include <cstddef>
#include <cstring>
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include "Glider.h"
#include "Sha256.h"
#include "GliderGeometry.h"
#include "GliderProgram.h"
#include "Terrain.h"
#include "TerrainGeometry.h"
#include "WebPage.h"
#include "WebRenderer.h"

namespace {

// Where the terrain came from, as terrainSource() tells it.
enum class TerrainSource { Shipped, File, Generated };

class GliderPage final : public PageView {
public:
    GliderPage(GliderProgram& shown, Terrain* ground, TerrainSource from)
        : program(shown), terrain(ground), source(from)
    {
        sailVertices.resize(gliderSailVertexCount(*program.scene().glider));
        sail.create(static_cast<int>(sailVertices.size()), true);
        strap.create(2, true);
        const std::vector<ShapeVertex> sphere = pilotSphereTriangles();
        std::vector<LitVertex> pilotVertices;
        for (const ShapeVertex& v : sphere) {
            pilotVertices.push_back(LitVertex{{v.position[0], v.position[1], v.position[2]},
                                              {v.normal[0], v.normal[1], v.normal[2]},
                                              {gliderPilotColour[0], gliderPilotColour[1], gliderPilotColour[2]}});
        }
        pilotCount = static_cast<int>(pilotVertices.size());
        pilot.create(pilotCount, false);
        pilot.fill(pilotVertices.data(), pilotCount);
        uploadTerrain();
    }

    bool showsTriangles() const override { return true; }

    // The desktop's order: terrain, then the glider (sail, strap, pilot).
    void draw(WebRenderer& renderer) override
    {
        for (int k = 0; k < stripCount; ++k) {
            renderer.draw(terrainBuffer, GL_TRIANGLE_STRIP, k * stripLength, stripLength);
        }
        Glider& g = *program.scene().glider;
        fillGliderSail(g, sailVertices.data());
        const int sailCount = static_cast<int>(sailVertices.size());
        sail.fill(sailVertices.data(), sailCount);
        renderer.draw(sail, GL_TRIANGLES, 0, sailCount);
        LitVertex strapVertices[2];
        fillGliderStrap(g, strapVertices);
        strap.fill(strapVertices, 2);
        renderer.draw(strap, GL_LINES, 0, 2);
        const Vector3& p = g.pilot.position;
        renderer.setOffset(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        renderer.draw(pilot, GL_TRIANGLES, 0, pilotCount);
        renderer.setOffset(0.0f, 0.0f, 0.0f);
    }

    // A new terrain: the flight starts again over it, as reset() does. The
    // old one goes once the rebuilt program no longer points to it.
    void replaceTerrain(Terrain* ground, TerrainSource from)
    {
        Terrain* old = terrain;
        terrain = ground;
        source = from;
        program.setTerrain(ground);
        resetPage();
        delete old;
        terrainBuffer.release();
        uploadTerrain();
    }

    TerrainSource terrainSource() const { return source; }

private:
    // The terrain goes to the GPU once; only a new terrain uploads again,
    // a strip at a time, so that the heap holds one strip's vertices, not
    // the whole terrain's (72 MB for the largest).
    void uploadTerrain()
    {
        stripCount = terrainStripCount(*terrain);
        stripLength = static_cast<int>(terrainStripVertexCount(*terrain));
        terrainBuffer.create(stripCount * stripLength, false);
        std::vector<LitVertex> strip(static_cast<std::size_t>(stripLength));
        const float scale = terrainColourScale(*terrain);
        for (int k = 0; k < stripCount; ++k) {
            fillTerrainStrip(*terrain, scale, k, strip.data());
            terrainBuffer.fill(strip.data(), stripLength, k * stripLength);
        }
    }

    GliderProgram& program;
    Terrain* terrain;
    TerrainSource source;
    std::vector<LitVertex> sailVertices;
    GpuBuffer terrainBuffer;
    int stripCount = 0;
    int stripLength = 0;
    GpuBuffer sail;
    GpuBuffer strap;
    GpuBuffer pilot;
    int pilotCount = 0;
};

GliderProgram* program = nullptr;
GliderPage* page = nullptr;
WebRenderer renderer;

// The desktop's special keys, by the key's name; the browser's own action
// for them (scrolling, help) is prevented. Every other key, Escape
// included, does nothing and is left to the browser.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*)
{
    static const struct {
        const char* browserKey;
        GliderKey key;
    } keys[] = {
        {"ArrowUp", GliderKey::Up},       {"ArrowDown", GliderKey::Down}, {"ArrowLeft", GliderKey::Left},
        {"ArrowRight", GliderKey::Right}, {"F1", GliderKey::F1},
    };
    for (const auto& k : keys) {
        if (std::strcmp(e->key, k.browserKey) == 0) {
            applyPageInput(ProgramInput{ProgramInput::Kind::Key, GliderProgram::keyIndex(k.key), 0.0});
            return EM_TRUE;
        }
    }
    return EM_FALSE;
}

}  // namespace

extern "C" {

// Loads a terrain file from the module's file system, as the program loads
// "terrain.jpg", and restarts the flight as reset() does. The loader's and
// libjpeg's messages go to standard error, which the page shows. Returns
// "file" when the file gave the terrain, "generated" when it was refused
// and the generated terrain replaced it (where the program falls back), and
// "unchanged" when libjpeg could not decode it (where the program would
// exit): then the terrain and the flight are kept as they were.
EMSCRIPTEN_KEEPALIVE const char* glider_load_terrain(const char* fileName)
{
    bool decodeFailed = false;
    Terrain* loaded = loadProgramTerrain(fileName, DecoderErrors::Return, &decodeFailed);
    if (decodeFailed) {
        return "unchanged";
    }
    if (!loaded) {
        setRunTerrain(RunTerrain{RunTerrain::Kind::Generated, {}, 0});
        page->replaceTerrain(makeProgramFallbackTerrain(), TerrainSource::Generated);
        return "generated";
    }
    // A run over this file names it by its bytes.
    RunTerrain recorded{RunTerrain::Kind::File, {}, 0};
    if (!sha256File(fileName, recorded.sha256, recorded.size)) {
        recorded.kind = RunTerrain::Kind::Generated;
    }
    setRunTerrain(recorded);
    page->replaceTerrain(loaded, TerrainSource::File);
    return "file";
}

EMSCRIPTEN_KEEPALIVE const char* glider_terrain_source()
{
    switch (page->terrainSource()) {
    case TerrainSource::Shipped:
        return "shipped";
    case TerrainSource::File:
        return "file";
    case TerrainSource::Generated:
        break;
    }
    return "generated";
}

}  // extern "C"

namespace {

// An opened run's terrain, put in place as a terrain load puts it.
bool loadRunTerrain(RunTerrain::Kind kind, const char* fileName)
{
    switch (kind) {
    case RunTerrain::Kind::Shipped:
        if (Terrain* shipped = loadProgramTerrain("terrain.jpg", DecoderErrors::Return)) {
            setRunTerrain(RunTerrain{RunTerrain::Kind::Shipped, {}, 0});
            page->replaceTerrain(shipped, TerrainSource::Shipped);
            return true;
        }
        return false;
    case RunTerrain::Kind::Generated:
        setRunTerrain(RunTerrain{RunTerrain::Kind::Generated, {}, 0});
        page->replaceTerrain(makeProgramFallbackTerrain(), TerrainSource::Generated);
        return true;
    case RunTerrain::Kind::File:
        return std::strcmp(glider_load_terrain(fileName), "file") == 0;
    case RunTerrain::Kind::None:
        break;
    }
    return false;
}

}  // namespace

int main()
{
    if (!renderer.create("#view")) {
        return 1;
    }
    // The shipped height map is built into the page as "terrain.jpg".
    TerrainSource source = TerrainSource::Shipped;
    Terrain* terrain = loadProgramTerrain("terrain.jpg", DecoderErrors::Return);
    if (!terrain) {
        terrain = makeProgramFallbackTerrain();
        source = TerrainSource::Generated;
    }
    setRunTerrain(RunTerrain{source == TerrainSource::Shipped ? RunTerrain::Kind::Shipped : RunTerrain::Kind::Generated, {}, 0});
    setRunTerrainLoader(loadRunTerrain, sha256File);
    program = new GliderProgram(terrain);
    page = new GliderPage(*program, terrain, source);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    startWebPage(*program, *page, renderer, gliderClearColour, 10, "glider");
    return 0;
}
