/*
 * Gathers the two dialog templates and the icon's images into one constant table, which
 * programResources hands out for the window system to be bound to.
 */
#include "ui/Resources.h"

#include "ui/IconImages.h"
#include "ui/Templates.h"

namespace kestra {
namespace {

using namespace pm;

// Each row gives width, height, colours, half the size each way, the display size or 0, 0, and the
// drawing. Rows must keep the order of iconImages, or a size would be paired with another size's
// pixels.
const POINTERIMAGE pointerImages[] = {
    {32, 32, 16, 16, 16, 0, 0, iconImages[0].palette, iconImages[0].pixels},
    {40, 40, 256, 20, 20, 1024, 768, iconImages[1].palette, iconImages[1].pixels},
    {32, 32, 16, 16, 16, 640, 350, iconImages[2].palette, iconImages[2].pixels},
    // The sizes a desktop asks of a window's icon, beyond the template's three.
    {16, 16, 256, 8, 8, 0, 0, iconImages[3].palette, iconImages[3].pixels},
    {22, 22, 256, 11, 11, 0, 0, iconImages[4].palette, iconImages[4].pixels},
    {24, 24, 256, 12, 12, 0, 0, iconImages[5].palette, iconImages[5].pixels},
    {48, 48, 256, 24, 24, 0, 0, iconImages[6].palette, iconImages[6].pixels},
    {64, 64, 256, 32, 32, 0, 0, iconImages[7].palette, iconImages[7].pixels},
};

const POINTERRESOURCE icon{iconId, pointerImages};

const DLGTEMPLATE* const dialogs[] = {&mainDialogTemplate, &helpDialogTemplate};
const POINTERRESOURCE* const pointers[] = {&icon};

} // namespace

const ProgramResources& programResources()
{
    // Built at the first call and kept until the program ends, so the reference stays valid.
    static const ProgramResources resources{dialogs, pointers};
    return resources;
}

} // namespace kestra
