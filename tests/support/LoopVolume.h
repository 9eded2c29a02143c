#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestra::testing {

// Empty when this process has entered a mount namespace of its own, with its mounts made
// private; else why it cannot (the caller skips with it).
std::string enterPrivateMountNamespace();

// mkfs.ext4 for a labelled volume, with a UUID when one is given.
std::vector<std::string> ext4Volume(const std::string& label, const std::string& uuid = {});

// A file-system image, loop-mounted in a private mount namespace that the process enters
// and stays in. Destruction detaches the mount and removes the image.
class LoopVolume {
public:
    LoopVolume() = default;
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    // Makes an image of imageBytes with mkfs (the program and its options; the image's path
    // goes last) and mounts it. Empty when mounted, else why it cannot be here: the caller
    // skips with it. A step that should work and does not also fails the test.
    [[nodiscard]] std::string mount(const std::vector<std::string>& mkfs, std::uint64_t imageBytes);

    const std::string& mountPoint() const { return mountPoint_; }

private:
    std::string directory_;
    std::string mountPoint_;
    bool mounted_ = false;
};

} // namespace kestra::testing
