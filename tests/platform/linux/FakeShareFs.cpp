// A FUSE file system for the tests: an empty directory whose statfs gives the figures
// asked for, after a delay, or with "stuck" never answers. Each statfs call is counted in
// a file, each opening of the directory in that file's name with "-opendir".
//   kestra_test_fuse_share share|stuck|BLOCKSIZE,BLOCKS,AVAILABLE[,DELAYMS] COUNTFILE MOUNTPOINT
//       -f -o fsname=...,subtype=...
// share is 4096,25600,12000.
//   kestra_test_fuse_share image IMAGEFILE MOUNTPOINT -f -o ...
//       serves IMAGEFILE as /disk.img, read-only and uncached, until IMAGEFILE-stall exists:
//       from then on no read answers (a disk that stopped).
#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool stuck = false;
int imageFd = -1;
std::string stallFile;
unsigned long blockSize = 4096;
unsigned long long blocks = 25600;
unsigned long long available = 12000;
unsigned delayMs = 0;
std::string countFile;
std::string opendirCountFile;
std::atomic<int> statfsCalls{0};
std::atomic<int> opendirCalls{0};

void recordCall(const std::string& file, std::atomic<int>& calls)
{
    std::string count = std::to_string(++calls) + "\n";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd == -1) {
        return;
    }
    if (write(fd, count.data(), count.size()) < 0) {
        count.clear();
    }
    close(fd);
}

constexpr const char* imageName = "/disk.img";

int getattrOf(const char* path, struct stat* status, fuse_file_info*)
{
    std::memset(status, 0, sizeof *status);
    if (imageFd != -1 && std::strcmp(path, imageName) == 0) {
        struct stat image {};
        if (fstat(imageFd, &image) != 0) {
            return -errno;
        }
        status->st_mode = S_IFREG | 0444;
        status->st_nlink = 1;
        status->st_size = image.st_size;
        return 0;
    }
    if (std::strcmp(path, "/") != 0) {
        return -ENOENT;
    }
    status->st_mode = S_IFDIR | 0755;
    status->st_nlink = 2;
    return 0;
}

int readdirOf(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags)
{
    fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int openOf(const char* path, fuse_file_info* file)
{
    if (imageFd == -1 || std::strcmp(path, imageName) != 0) {
        return -ENOENT;
    }
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    // Every read reaches this server, none is answered from the page cache.
    file->direct_io = 1;
    return 0;
}

int readOf(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*)
{
    while (access(stallFile.c_str(), F_OK) == 0) {
        pause();
    }
    const ssize_t got = pread(imageFd, buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int opendirOf(const char*, fuse_file_info*)
{
    recordCall(opendirCountFile, opendirCalls);
    return 0;
}

int statfsOf(const char*, struct statvfs* figures)
{
    recordCall(countFile, statfsCalls);
    while (stuck) {
        pause();
    }
    if (delayMs != 0) {
        usleep(delayMs * 1000);
    }
    std::memset(figures, 0, sizeof *figures);
    figures->f_bsize = blockSize;
    figures->f_frsize = blockSize;
    figures->f_blocks = blocks;
    figures->f_bfree = available;
    figures->f_bavail = available;
    figures->f_namemax = 255;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        return 2;
    }
    stuck = std::strcmp(argv[1], "stuck") == 0;
    const bool image = std::strcmp(argv[1], "image") == 0;
    if (!stuck && !image
        && std::strcmp(argv[1], "share") != 0
        // NOLINTNEXTLINE(cert-err34-c): the tests write these figures; fewer than three is the mistake worth catching
        && std::sscanf(argv[1], "%lu,%llu,%llu,%u", &blockSize, &blocks, &available, &delayMs) < 3) {
        return 2;
    }
    countFile = argv[2];
    opendirCountFile = countFile + "-opendir";
    if (image) {
        imageFd = open(argv[2], O_RDONLY | O_CLOEXEC);
        if (imageFd == -1) {
            return 2;
        }
        stallFile = countFile + "-stall";
        countFile = countFile + "-statfs";
        opendirCountFile = countFile + "-opendir";
    }
    std::vector<char*> fuseArgs{argv[0]};
    fuseArgs.insert(fuseArgs.end(), argv + 3, argv + argc);
    fuse_operations operations{};
    operations.getattr = getattrOf;
    operations.open = openOf;
    operations.read = readOf;
    operations.opendir = opendirOf;
    operations.readdir = readdirOf;
    operations.statfs = statfsOf;
    return fuse_main(static_cast<int>(fuseArgs.size()), fuseArgs.data(), &operations, nullptr);
}
