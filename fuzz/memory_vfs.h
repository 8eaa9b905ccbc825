#pragma once
// An SQLite VFS that keeps every file in this process's memory, made the default, so that a
// fuzzer runs the real settings store on a real SQLite database without a disk: no syncs, no
// file creation, and a fresh set of files per input with Clear().
//
// Version 1 of the interface, so it has no shared memory: a database in WAL mode works in
// exclusive locking mode only, which is how the settings store holds its file.

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace fuzzing {

class MemoryVfs {
public:
    // Registers the VFS as SQLite's default, once per process.
    static MemoryVfs& Install() {
        static MemoryVfs* vfs = [] {
            auto* made = new MemoryVfs();
            if (sqlite3_vfs_register(&made->vfs, 1) != SQLITE_OK) __builtin_trap();
            return made;
        }();
        return *vfs;
    }

    // Forgets every file; only call it with no connection open.
    void Clear() { files.clear(); }

    // A file's bytes, and a file made of given bytes (with no connection open on it): a database
    // made once and laid down again for each input.
    std::vector<char> Contents(const std::string& name) const {
        const auto it = files.find(name);
        return it == files.end() ? std::vector<char>() : *it->second;
    }
    void Put(const std::string& name, std::vector<char> bytes) {
        files[name] = std::make_shared<std::vector<char>>(std::move(bytes));
    }

private:
    using Bytes = std::vector<char>;

    struct File {
        sqlite3_file base;  // first, as SQLite casts the pointer
        MemoryVfs* owner;
        std::shared_ptr<Bytes> data;
        std::string name;
        bool deleteOnClose;
    };

    sqlite3_vfs vfs{};
    sqlite3_io_methods io{};
    std::map<std::string, std::shared_ptr<Bytes>> files;
    int temporaries = 0;

    MemoryVfs() {
        io.iVersion = 1;
        io.xClose = &Close;
        io.xRead = &Read;
        io.xWrite = &Write;
        io.xTruncate = &Truncate;
        io.xSync = [](sqlite3_file*, int) { return SQLITE_OK; };
        io.xFileSize = &FileSize;
        io.xLock = [](sqlite3_file*, int) { return SQLITE_OK; };
        io.xUnlock = [](sqlite3_file*, int) { return SQLITE_OK; };
        io.xCheckReservedLock = [](sqlite3_file*, int* out) {
            *out = 0;
            return SQLITE_OK;
        };
        io.xFileControl = [](sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; };
        io.xSectorSize = [](sqlite3_file*) { return 512; };
        io.xDeviceCharacteristics = [](sqlite3_file*) { return 0; };

        vfs.iVersion = 1;
        vfs.szOsFile = sizeof(File);
        vfs.mxPathname = 1024;
        vfs.zName = "stackfall-memory";
        vfs.pAppData = this;
        vfs.xOpen = &Open;
        vfs.xDelete = &Delete;
        vfs.xAccess = &Access;
        vfs.xFullPathname = &FullPathname;
        vfs.xDlOpen = nullptr;
        vfs.xDlError = nullptr;
        vfs.xDlSym = nullptr;
        vfs.xDlClose = nullptr;
        vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) {
            std::memset(out, 0, static_cast<size_t>(n));  // the same run for the same input
            return n;
        };
        vfs.xSleep = [](sqlite3_vfs*, int microseconds) { return microseconds; };
        vfs.xCurrentTime = [](sqlite3_vfs*, double* now) {
            *now = 2461033.5;  // a fixed day: no input depends on the clock
            return SQLITE_OK;
        };
        vfs.xGetLastError = [](sqlite3_vfs*, int, char*) { return 0; };
    }

    static MemoryVfs& Of(sqlite3_vfs* v) { return *static_cast<MemoryVfs*>(v->pAppData); }
    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

    static int Open(sqlite3_vfs* v, const char* name, sqlite3_file* out, int flags, int* outFlags) {
        MemoryVfs& self = Of(v);
        std::string key = name ? name : "temp-" + std::to_string(++self.temporaries);
        auto it = self.files.find(key);
        if (it == self.files.end()) {
            if (!(flags & SQLITE_OPEN_CREATE)) return SQLITE_CANTOPEN;
            it = self.files.emplace(key, std::make_shared<Bytes>()).first;
        }
        new (out) File{
            {&self.io}, &self, it->second, key, (flags & SQLITE_OPEN_DELETEONCLOSE) != 0 || !name};
        if (outFlags) *outFlags = flags;
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* f) {
        File& file = Of(f);
        if (file.deleteOnClose) file.owner->files.erase(file.name);
        file.~File();
        return SQLITE_OK;
    }

    static int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
        const Bytes& data = *Of(f).data;
        const auto want = static_cast<size_t>(amount);
        const auto from = static_cast<size_t>(offset);
        const size_t have = from < data.size() ? std::min(want, data.size() - from) : 0;
        if (have) std::memcpy(out, data.data() + from, have);
        if (have == want) return SQLITE_OK;
        std::memset(static_cast<char*>(out) + have, 0, want - have);
        return SQLITE_IOERR_SHORT_READ;
    }

    static int Write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
        Bytes& data = *Of(f).data;
        const auto from = static_cast<size_t>(offset);
        const auto size = static_cast<size_t>(amount);
        if (data.size() < from + size) data.resize(from + size);
        std::memcpy(data.data() + from, in, size);
        return SQLITE_OK;
    }

    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        Bytes& data = *Of(f).data;
        if (static_cast<size_t>(size) < data.size()) data.resize(static_cast<size_t>(size));
        return SQLITE_OK;
    }

    static int FileSize(sqlite3_file* f, sqlite3_int64* out) {
        *out = static_cast<sqlite3_int64>(Of(f).data->size());
        return SQLITE_OK;
    }

    static int Delete(sqlite3_vfs* v, const char* name, int) {
        Of(v).files.erase(name);
        return SQLITE_OK;
    }

    static int Access(sqlite3_vfs* v, const char* name, int, int* out) {
        const auto& files = Of(v).files;
        const auto it = files.find(name);
        // A log of no bytes is as good as none, as on a disk where SQLite checks its size.
        *out = it != files.end() && !it->second->empty();
        return SQLITE_OK;
    }

    static int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
        const size_t length = std::strlen(name);
        if (length + 1 > static_cast<size_t>(size)) return SQLITE_CANTOPEN;
        std::memcpy(out, name, length + 1);
        return SQLITE_OK;
    }
};

}  // namespace fuzzing
