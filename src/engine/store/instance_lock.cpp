#include "engine/store/instance_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log.h"

namespace engine {

std::filesystem::path InstanceLock::PathIn(const std::filesystem::path& dir) {
    return dir / "instance.lock";
}

std::unique_ptr<InstanceLock> InstanceLock::HeldByPlatform() {
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
}

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& dir) {
    const std::filesystem::path path = PathIn(dir);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Warning(
            fmt::format("cannot open {} ({}); a second copy of the game is kept out by "
                        "the settings store alone",
                        path.string(), std::strerror(errno)));
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    // Held by this open file, not by the process: a second run inside one process (the tests)
    // is kept out too, and closing some other descriptor of the file never drops it.
    const int command = F_OFD_SETLK;
#else
    const int command = F_SETLK;
#endif
    if (::fcntl(fd, command, &whole) == 0)
        return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
    const int error = errno;
    if (error == EACCES || error == EAGAIN) {
        ::close(fd);
        return nullptr;
    }
    Log::Warning(
        fmt::format("cannot lock {} ({}); a second copy of the game is kept out by the "
                    "settings store alone",
                    path.string(), std::strerror(error)));
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    if (fd >= 0) ::close(fd);
}

}  // namespace engine
