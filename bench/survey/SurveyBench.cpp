// One survey of this machine's drives: the mount table and every query of every lettered
// drive, as a probe makes them. Prints only the number of drives, for hyperfine to time.
// With --start-only it ends at once: the cost of starting the program with its libraries.
// With --table-only it reads the mount table and ends: the least a survey costs.
#include "platform/linux/DriveModel.h"
#include "platform/linux/mounts/MountTable.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--start-only") == 0) {
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--table-only") == 0) {
        auto table = kestra::linuxos::readMountInfo("/proc/self/mountinfo");
        std::printf("%zu\n", table.isError() ? std::size_t{0} : table.value().size());
        return 0;
    }
    auto model = kestra::linuxos::makeLinuxDriveModel();
    model->refresh();
    unsigned drives = 0;
    for (unsigned index = 2; index <= 25; ++index) {
        if (model->drive(index) == nullptr) {
            continue;
        }
        ++drives;
        static_cast<void>(model->volume(index));
        static_cast<void>(model->removable(index));
        static_cast<void>(model->allocation(index));
    }
    std::printf("%u\n", drives);
    return 0;
}
