#include "engine/store/whole_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
    throw FileWriteError(why);
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// The last link of `path` followed until it names something that is not a link.
fs::path FollowLinks(fs::path path) {
    // As the kernel does; a loop of links ends here rather than in a hang.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    Fail("too many levels of symbolic links");
}

// Writes all of `bytes` to `fd`: short writes are continued, an interrupted one is retried.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

void WriteIntoExisting(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) Fail(ErrnoText(errno));
    const int error = WriteAll(fd, bytes);
    const int closed = ::close(fd) == 0 ? 0 : errno;
    if (error != 0) Fail(ErrnoText(error));
    if (closed != 0) Fail(ErrnoText(closed));
}

mode_t NewFileMode() {
    // The mode a plain open would give, since the temporary's own is 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

fs::path ResolvedPath(const fs::path& path) {
    const fs::path target = FollowLinks(fs::absolute(path));
    std::error_code ec;
    // The folder exists for any output that can be written; the file itself may not yet.
    const fs::path folder = fs::weakly_canonical(target.parent_path(), ec);
    return (ec ? target.parent_path() : folder) / target.filename();
}

void WriteWholeFile(const fs::path& path, std::string_view bytes, OtherTargets others) {
    const fs::path target = FollowLinks(path);
    struct stat st {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) Fail("it is a folder");
        if (!S_ISREG(st.st_mode)) {
            if (others == OtherTargets::Refuse) Fail("it is not a regular file");
            WriteIntoExisting(target, bytes);
            return;
        }
        mode = st.st_mode & 07777;
    } else if (errno == ENOENT) {
        mode = NewFileMode();
    } else {
        Fail(ErrnoText(errno));
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) Fail(ErrnoText(errno));
    int error = WriteAll(fd, bytes);
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    // Synced before the rename, so that a crash never leaves the name on an empty file.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        Fail(ErrnoText(error));
    }
}

std::string ReadWholeFile(const fs::path& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileReadError(ErrnoText(errno));
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0) {
        error = ErrnoText(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = "it is a folder";
    }
    // Read straight into the string: no large buffer on the stack (the browser's is small).
    constexpr size_t kChunk = 16384;
    std::string bytes;
    size_t used = 0;
    while (error.empty()) {
        bytes.resize(used + kChunk);
        const ssize_t n = ::read(fd, bytes.data() + used, kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText(errno);
        } else if (n == 0) {
            break;
        } else if (used + static_cast<size_t>(n) > maxBytes) {
            error = fmt::format("it is larger than {} bytes", maxBytes);
        } else {
            used += static_cast<size_t>(n);
        }
    }
    bytes.resize(used);
    ::close(fd);
    if (!error.empty()) throw FileReadError(error);
    return bytes;
}

}  // namespace engine
