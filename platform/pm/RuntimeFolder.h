#pragma once

namespace kestra::pm {

// Qt looks in the session's runtime folder as it starts (for a sandbox's mark); where
// XDG_RUNTIME_DIR is not set, as for root outside a login session, it warns and makes a folder
// of its own in /tmp. While this object lives the variable names a folder that meets the
// runtime folder's rules (the user's own, mode 0700) where one exists: the session's
// /run/user/UID, else the home. Made before the application object, ended once it exists.
class RuntimeFolderForQt {
public:
    RuntimeFolderForQt();
    ~RuntimeFolderForQt();
    RuntimeFolderForQt(const RuntimeFolderForQt&) = delete;
    RuntimeFolderForQt& operator=(const RuntimeFolderForQt&) = delete;

private:
    bool set_ = false;
};

} // namespace kestra::pm
