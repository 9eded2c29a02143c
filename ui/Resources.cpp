/*
 * Gathers the two dialog templates and the icon into one resource table, which start-up binds so
 * that the dialogs and the pointer can be loaded by id.
 */
#include "ui/Resources.h"

#include "ui/IconImages.h"
#include "ui/Templates.h"

namespace kestra {
namespace {

using namespace pm;

// Entries follow the order of iconImages, since each pairs its sizes with the image at the same
// index.
const POINTERIMAGE pointerImages[] = {
    {32, 32, 16, 16, 16, 0, 0, iconImages[0].palette, iconImages[0].pixels},
    {40, 40, 256, 20, 20, 1024, 768, iconImages[1].palette, iconImages[1].pixels},
    {32, 32, 16, 16, 16, 640, 350, iconImages[2].palette, iconImages[2].pixels},
};

const POINTERRESOURCE icon{iconId, pointerImages};

const DLGTEMPLATE* const dialogs[] = {&mainDialogTemplate, &helpDialogTemplate};
const POINTERRESOURCE* const pointers[] = {&icon};

} // namespace

const ProgramResources& programResources()
{
    static const ProgramResources resources{dialogs, pointers};
    return resources;
}

} // namespace kestra
