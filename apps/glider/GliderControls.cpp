#include "GliderControls.h"

#include "Glider.h"

void applyGliderKey(GliderScene& scene, GliderKey key, const GliderSettings& settings)
{
    double dx = 0.0;
    double dy = 0.0;
    switch (key) {
    case GliderKey::F1:
        scene.glider->placeAt(settings.startPosition);
        break;
    case GliderKey::Left:
        dx = settings.sideShift;  // towards +x, the pilot's left
        break;
    case GliderKey::Up:
        dy = -settings.foreAftShift;  // towards the nose
        break;
    case GliderKey::Right:
        dx = -settings.sideShift;
        break;
    case GliderKey::Down:
        dy = settings.foreAftShift;
        break;
    }
    // F1 too: with (0, 0) the pilot lines are rewritten with the lengths
    // they have, as after every key.
    scene.glider->shiftPilot(dx, dy);
}
