#pragma once
// A PostgreSQL server of the test's own: Debian's postgresql, initdb in a scratch folder and a
// unix socket there, no TCP port. PostgreSQL refuses to run as root, so as root it runs as
// nobody; where that cannot be done, Skipped() says why.

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/runtime_fixture.h"

namespace testing_support {

class ScratchPostgres {
public:
    ScratchPostgres();
    ~ScratchPostgres();
    ScratchPostgres(const ScratchPostgres&) = delete;
    ScratchPostgres& operator=(const ScratchPostgres&) = delete;

    // Why it could not start here; empty once it runs.
    const std::string& Skipped() const { return skipped; }
    // A postgresql:// address of a fresh database on it.
    std::string NewDatabase();

private:
    std::string Run(const std::string& tool, const std::vector<std::string>& args);
    std::string Tool(const std::string& name) const;

    TempDir dir;
    std::filesystem::path bin;
    std::filesystem::path folder;  // owned by the user the server runs as
    std::vector<std::string> asUser;
    std::unique_ptr<ChildProcess> server;
    std::string skipped;
    int databases = 0;
};

}  // namespace testing_support
