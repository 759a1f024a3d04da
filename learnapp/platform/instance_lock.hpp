#pragma once

#include <filesystem>
#include <memory>

namespace learnapp {

// Only one running copy may work on a data folder: an exclusive advisory lock on a file, held
// for as long as this object lives. The kernel drops it when the process ends, so a crash never
// leaves a stale lock.
class InstanceLock {
public:
    // Throws StudyError::storage when the file cannot be opened or another process holds the lock.
    explicit InstanceLock(const std::filesystem::path& file);
    // The same, as the controller's lock factory.
    static std::unique_ptr<InstanceLock> take(const std::filesystem::path& file);
    ~InstanceLock();

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    int descriptor;
};

} // namespace learnapp
