#include "ui/Resources.h"

#include "ui/IconImages.h"
#include "ui/Templates.h"

namespace kestra {
namespace {

using namespace pm;

const POINTERIMAGE iconImages[] = {
    {32, 32, 16, 16, 16, 0, 0, iconPngs[0]},
    {40, 40, 256, 20, 20, 1024, 768, iconPngs[1]},
    {32, 32, 16, 16, 16, 640, 350, iconPngs[2]},
};

const POINTERRESOURCE icon{iconId, iconImages};

const DLGTEMPLATE* const dialogs[] = {&mainDialogTemplate, &helpDialogTemplate};
const POINTERRESOURCE* const pointers[] = {&icon};

} // namespace

const ProgramResources& programResources()
{
    static const ProgramResources resources{dialogs, pointers};
    return resources;
}

} // namespace kestra
