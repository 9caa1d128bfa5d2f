#pragma once

#include <deque>

#include "Desktop.h"
#include "FlagProgram.h"
#include "FlagView.h"
#include "PoleAndGround.h"

// The flag program on the desktop: the scenery, then a view per cloth of
// the program's scene ("flag A", "flag B", ... in part order), in the flag
// window with the viewer's key echo.
class FlagDesktop {
public:
    explicit FlagDesktop(FlagProgram& program);
    FlagDesktop(const FlagDesktop&) = delete;
    FlagDesktop& operator=(const FlagDesktop&) = delete;

    DesktopProgram& desktop() { return shown; }

private:
    PoleAndGround scenery;
    std::deque<FlagView> views;
    DesktopProgram shown;
};
