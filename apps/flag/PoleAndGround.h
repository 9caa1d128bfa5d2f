#pragma once

#include "Drawable.h"
#include "FlagScene.h"

// The static scenery of the flag program: a grey ground square just below
// z = 0 and the poles that the flags always there hang from, placed and
// sized by the flag settings and the cloth methods (FlagGeometry.h says what
// is drawn).
class PoleAndGround final : public Drawable {
public:
    explicit PoleAndGround(const FlagSettings& flagSettings = flagProgramSettings,
                           const std::vector<ClothMethod>& clothMethods = flagClothMethods())
        : settings(flagSettings), methods(clothMethods)
    {
    }
    void draw() override;

private:
    const FlagSettings& settings;
    const std::vector<ClothMethod>& methods;
};
