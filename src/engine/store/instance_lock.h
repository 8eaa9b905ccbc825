#pragma once
// One running copy of the game per data folder: a lock on DATA_DIR/instance.lock, held for the
// whole run. The system drops it when the process ends, however it ends, so a crash never
// leaves the folder locked.

#include <filesystem>
#include <memory>

namespace engine {

class InstanceLock {
public:
    // Null when another run holds the folder. A file system without locks gets a lock that
    // holds nothing; the settings store's own lock still keeps a second writer out.
    static std::unique_ptr<InstanceLock> TryAcquire(const std::filesystem::path& dir);
    // For a platform that keeps a second copy out by its own means (the page's lock in the
    // browser, where files cannot be locked): holds no file.
    static std::unique_ptr<InstanceLock> HeldByPlatform();
    // The lock's file in `dir`.
    static std::filesystem::path PathIn(const std::filesystem::path& dir);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    explicit InstanceLock(int descriptor) : fd(descriptor) {}
    int fd = -1;
};

}  // namespace engine
