#pragma once
// A SQLite VFS that wraps the default one and fails a chosen open, read, write or sync of the
// files it opens: once, or from then on until healed. Registered as the default while alive, so the
// settings store opened meanwhile goes through it.

#include <sqlite3.h>

#include <string>

namespace stress {

class FaultyVfs {
public:
    enum class Op { Open, Read, Write, Sync };

    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // Counting from now, the `nth` (from 1) call of `op` fails with `code`; with `persistent`
    // every later one fails too, until Heal().
    void FailNth(Op op, int nth, bool persistent, int code);
    void Heal();
    // Failures handed out since FailNth.
    int Injected() const { return injected; }

private:
    struct File;
    static FaultyVfs& Owner(sqlite3_vfs* vfs) { return *static_cast<FaultyVfs*>(vfs->pAppData); }
    static sqlite3_vfs* Base(sqlite3_vfs* vfs) { return Owner(vfs).base; }
    static sqlite3_file* Real(sqlite3_file* file);
    static const sqlite3_io_methods* Methods();
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags);
    static int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset);
    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset);
    static int Sync(sqlite3_file* file, int flags);
    // The call's error code, or SQLITE_OK to let it through.
    int Next(Op op);

    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    std::string name = "stackfall-faulty";
    Op armedOp = Op::Write;
    int countdown = 0;  // 0: nothing armed
    bool persistent = false;
    bool failing = false;
    int code = SQLITE_IOERR;
    int injected = 0;
};

}  // namespace stress
