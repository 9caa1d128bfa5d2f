#pragma once

// Anything the display draws. draw() is called with the camera in the
// projection matrix and an identity modelview, so vertices are world
// coordinates. Drawables are owned and deleted by the program, never through
// this interface, hence the protected, non-virtual destructor.
class Drawable {
public:
    virtual void draw() = 0;

protected:
    ~Drawable() = default;
};
