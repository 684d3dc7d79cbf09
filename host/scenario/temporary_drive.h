#pragma once
// Drive C: of a scenario: a fresh host directory, removed afterwards.

#include <filesystem>

namespace host {

class TemporaryDrive {
public:
    // A new, empty directory under the host's temporary directory; throws
    // std::filesystem::filesystem_error when it cannot be made.
    TemporaryDrive();
    ~TemporaryDrive();
    TemporaryDrive(const TemporaryDrive&) = delete;
    TemporaryDrive& operator=(const TemporaryDrive&) = delete;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace host
