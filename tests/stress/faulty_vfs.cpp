/*
 * Routes SQLite's file traffic through an object that can answer chosen calls with an error.
 * SQLite reaches Open with the VFS, whose pAppData leads to that object, and Open stores the
 * object in the file so that later calls, which receive only the file, can find it. Open, Read,
 * Write and Sync ask Next before calling the wrapped VFS, so an injected failure never reaches the
 * disk. FailNth and Heal only set the state that Next consults. Open files point back to the
 * object, so it must outlive them.
 */
#include "stress/faulty_vfs.h"

#include <stdexcept>

namespace stress {

// Our file: the wrapper's own header, then the default VFS's file in the same allocation.
struct FaultyVfs::File {
    // Must stay first: SQLite holds a pointer to this header, and the casts back to File rely on
    // both sharing one address.
    sqlite3_file header;
    FaultyVfs* owner;
    sqlite3_file* real;
};

sqlite3_file* FaultyVfs::Real(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

// Everything but reads, writes and syncs goes straight to the default VFS's file.
const sqlite3_io_methods* FaultyVfs::Methods() {
    using F = sqlite3_file;
    // Built once and shared by every file, which works because each entry finds its target through
    // the file it is given.
    static sqlite3_io_methods methods = [] {
        sqlite3_io_methods m{};
        // Version 3 tells SQLite that the shared-memory and xFetch entries below are filled in;
        // write-ahead logging normally needs the former.
        m.iVersion = 3;
        m.xWrite = &FaultyVfs::Write;
        m.xSync = &FaultyVfs::Sync;
        // The inner file lives inside our allocation, so closing it is enough and nothing is freed
        // here.
        m.xClose = [](F* f) {
            sqlite3_file* real = Real(f);
            return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
        };
        m.xRead = &FaultyVfs::Read;
        m.xTruncate = [](F* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        m.xFileSize = [](F* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        m.xLock = [](F* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
        m.xUnlock = [](F* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
        m.xCheckReservedLock = [](F* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        m.xFileControl = [](F* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        m.xSectorSize = [](F* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](F* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        m.xShmMap = [](F* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        };
        m.xShmLock = [](F* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        m.xShmBarrier = [](F* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](F* f, int remove) {
            return Real(f)->pMethods->xShmUnmap(Real(f), remove);
        };
        m.xFetch = [](F* f, sqlite3_int64 offset, int amount, void** out) {
            return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
        };
        m.xUnfetch = [](F* f, sqlite3_int64 offset, void* page) {
            return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
        };
        return m;
    }();
    return &methods;
}

FaultyVfs::FaultyVfs() {
    base = sqlite3_vfs_find(nullptr);
    // The three system-call entries forwarded below exist only from version 3 on.
    if (!base || base->iVersion < 3) throw std::runtime_error("no default SQLite VFS to wrap");
    vfs = *base;
    // SQLite allocates this many bytes per file. If File takes 24 and the default VFS asks for
    // 120, it allocates 144 and the inner file starts at byte 24.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    vfs.zName = name.c_str();
    vfs.pNext = nullptr;
    // Replaces the default VFS's own pAppData in the copy, which is why the forwarders pass
    // Base(v) rather than v.
    vfs.pAppData = this;
    vfs.xOpen = &FaultyVfs::Open;
    vfs.xDelete = [](sqlite3_vfs* v, const char* n, int syncDir) {
        return Base(v)->xDelete(Base(v), n, syncDir);
    };
    vfs.xAccess = [](sqlite3_vfs* v, const char* n, int flags, int* out) {
        return Base(v)->xAccess(Base(v), n, flags, out);
    };
    vfs.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        return Base(v)->xFullPathname(Base(v), n, size, out);
    };
    vfs.xDlOpen = [](sqlite3_vfs* v, const char* n) { return Base(v)->xDlOpen(Base(v), n); };
    vfs.xDlError = [](sqlite3_vfs* v, int size, char* out) {
        Base(v)->xDlError(Base(v), size, out);
    };
    vfs.xDlSym = [](sqlite3_vfs* v, void* h, const char* symbol) {
        return Base(v)->xDlSym(Base(v), h, symbol);
    };
    vfs.xDlClose = [](sqlite3_vfs* v, void* h) { Base(v)->xDlClose(Base(v), h); };
    vfs.xRandomness = [](sqlite3_vfs* v, int size, char* out) {
        return Base(v)->xRandomness(Base(v), size, out);
    };
    vfs.xSleep = [](sqlite3_vfs* v, int us) { return Base(v)->xSleep(Base(v), us); };
    vfs.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        return Base(v)->xCurrentTime(Base(v), out);
    };
    vfs.xGetLastError = [](sqlite3_vfs* v, int size, char* out) {
        return Base(v)->xGetLastError(Base(v), size, out);
    };
    vfs.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
        return Base(v)->xCurrentTimeInt64(Base(v), out);
    };
    vfs.xSetSystemCall = [](sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr call) {
        return Base(v)->xSetSystemCall(Base(v), n, call);
    };
    vfs.xGetSystemCall = [](sqlite3_vfs* v, const char* n) {
        return Base(v)->xGetSystemCall(Base(v), n);
    };
    vfs.xNextSystemCall = [](sqlite3_vfs* v, const char* n) {
        return Base(v)->xNextSystemCall(Base(v), n);
    };
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        throw std::runtime_error("cannot register the faulty VFS");
    }
}

// Unregisters first, so SQLite keeps no pointer into a dead object, then makes the wrapped VFS the
// default again.
FaultyVfs::~FaultyVfs() {
    sqlite3_vfs_unregister(&vfs);
    sqlite3_vfs_register(base, 1);
}

// SQLite calls xClose after a failed open if pMethods is set. It is therefore cleared before a
// refusal, and afterwards follows the inner file, whatever the result code.
int FaultyVfs::Open(sqlite3_vfs* v, const char* n, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->real->pMethods = nullptr;
    ours->owner = &Owner(v);
    file->pMethods = nullptr;
    if (const int refused = Owner(v).Next(Op::Open); refused != SQLITE_OK) return refused;
    const int rc = Base(v)->xOpen(Base(v), n, ours->real, flags, outFlags);
    file->pMethods = ours->real->pMethods ? Methods() : nullptr;
    return rc;
}

int FaultyVfs::Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    auto* ours = reinterpret_cast<File*>(file);
    if (const int rc = ours->owner->Next(Op::Read); rc != SQLITE_OK) return rc;
    return ours->real->pMethods->xRead(ours->real, data, amount, offset);
}

// An injected failure writes nothing at all, not even part of the data.
int FaultyVfs::Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    auto* ours = reinterpret_cast<File*>(file);
    if (const int rc = ours->owner->Next(Op::Write); rc != SQLITE_OK) return rc;
    return ours->real->pMethods->xWrite(ours->real, data, amount, offset);
}

int FaultyVfs::Sync(sqlite3_file* file, int flags) {
    auto* ours = reinterpret_cast<File*>(file);
    if (const int rc = ours->owner->Next(Op::Sync); rc != SQLITE_OK) return rc;
    return ours->real->pMethods->xSync(ours->real, flags);
}

// Replaces any earlier fault and restarts the count; an `nth` of 0 arms nothing.
void FaultyVfs::FailNth(Op op, int nth, bool persistentFailure, int errorCode) {
    armedOp = op;
    countdown = nth;
    persistent = persistentFailure;
    failing = false;
    code = errorCode;
    injected = 0;
}

// Leaves `injected` alone, so the count can still be read after healing.
void FaultyVfs::Heal() {
    countdown = 0;
    failing = false;
}

// With `nth` 4, three matching calls lower the countdown to 1 and pass; the fourth reaches 0 and
// fails. A single fault then clears `failing`, and the fifth passes because a countdown of 0 never
// fires again. Other operations don't move the count.
int FaultyVfs::Next(Op op) {
    if (op != armedOp) return SQLITE_OK;
    if (!failing && countdown > 0 && --countdown == 0) failing = true;
    if (!failing) return SQLITE_OK;
    ++injected;
    if (!persistent) failing = false;
    return code;
}

}  // namespace stress
