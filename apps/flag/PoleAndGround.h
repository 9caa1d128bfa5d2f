#pragma once

#include "Drawable.h"
#include "FlagScene.h"

// The static scenery of the flag program: a grey ground square just below
// z = 0 and the two poles that the flags hang from, placed and sized by the
// flag settings (FlagGeometry.h says what is drawn).
class PoleAndGround final : public Drawable {
public:
    explicit PoleAndGround(const FlagSettings& flagSettings = flagProgramSettings) : settings(flagSettings) {}
    void draw() override;

private:
    const FlagSettings& settings;
};
