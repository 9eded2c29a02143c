#pragma once

#include "platform/pm/PmTypes.h"

#include <unordered_map>
#include <utility>

namespace kestra::pm {

// Every handle of the layer (windows, anchor blocks, queues, pointers, presentation spaces)
// comes from this one counter, so no two live objects share a handle.
LHANDLE nextHandle();

// The live objects of one kind by their handles.
template <typename Object>
class HandleTable {
public:
    // Gives the object a new handle.
    LHANDLE add(Object object)
    {
        const LHANDLE handle = nextHandle();
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    bool remove(LHANDLE handle) { return objects_.erase(handle) == 1; }

    // The handle's object; a default one (nullptr, an empty icon) when the handle is not live.
    Object find(LHANDLE handle) const
    {
        auto found = objects_.find(handle);
        return found == objects_.end() ? Object() : found->second;
    }

private:
    std::unordered_map<LHANDLE, Object> objects_;
};

} // namespace kestra::pm
