/*
 * Opens a shared library and looks up its symbols; a successful keep must come after the last
 * bind, because it clears the handle that lookups and the destructor use.
 */
#include "platform/dl/LateLibrary.h"

#include <dlfcn.h>

namespace kestra::dl {

LateLibrary::LateLibrary(const char* soname)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL))
    , complete_(handle_ != nullptr)
{
}

LateLibrary::~LateLibrary()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool LateLibrary::keep()
{
    if (!complete_) {
        return false;
    }
    handle_ = nullptr;
    return true;
}

void* LateLibrary::address(const char* name) const
{
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

} // namespace kestra::dl
