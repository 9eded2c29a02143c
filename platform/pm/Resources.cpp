/*
 * Keeps one copy of the program's resource lists, which bindProgramResources replaces whole, and
 * searches them by id from the front. Where an id occurs twice the first entry wins.
 */
#include "platform/pm/Resources.h"

#include "platform/pm/PmAdditions.h"

namespace kestra::pm {
namespace {

ProgramResources& bound()
{
    static ProgramResources resources;
    return resources;
}

} // namespace

void bindProgramResources(const ProgramResources& resources)
{
    bound() = resources;
}

const DLGTEMPLATE* findDialogTemplate(ULONG id)
{
    for (const DLGTEMPLATE* dialog : bound().dialogs) {
        // A template has its id in its frame item.
        if (dialog->frame.id == id) {
            return dialog;
        }
    }
    return nullptr;
}

const POINTERRESOURCE* findPointerResource(ULONG id)
{
    for (const POINTERRESOURCE* pointer : bound().pointers) {
        if (pointer->id == id) {
            return pointer;
        }
    }
    return nullptr;
}

} // namespace kestra::pm
