/*
 * Lists what the desktop window draws: the scenery, then one named view for each cloth in the
 * scene.
 */
#include "FlagDesktop.h"

#include "Flag.h"

namespace {

const char* const viewNames[] = {"flag A", "flag B", "flag C", "flag D", "flag E", "flag F", "flag G", "flag H"};

}  // namespace

FlagDesktop::FlagDesktop(FlagProgram& program) : scenery(program.settings(), program.methods())
{
    shown.program = &program;
    shown.viewer = flagViewerSettings;
    shown.drawables.push_back(NamedDrawable{"scenery", &scenery});
    std::size_t k = 0;
    for (Cloth& cloth : program.scene().cloths) {
        // The list keeps this view's address, and growing a deque at its end leaves earlier
        // elements in place.
        views.emplace_back(*cloth.flag);
        shown.drawables.push_back(NamedDrawable{k < sizeof viewNames / sizeof viewNames[0] ? viewNames[k] : "flag",
                                                &views.back()});
        k += 1;
    }
}
