#pragma once

#include "Drawable.h"

// The static scenery of the flag program: a grey ground square just below
// z = 0 and the two poles at x = 0 and x = 2 that the flags hang from.
class PoleAndGround final : public Drawable {
public:
    void draw() override;
};
