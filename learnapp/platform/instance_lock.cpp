#include "learnapp/platform/instance_lock.hpp"

#include "learnkit/support/study_error.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace learnapp {

InstanceLock::InstanceLock(const std::filesystem::path& file)
    : descriptor(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600))
{
    if (descriptor < 0) throw learnkit::StudyError::storage("无法打开会话写入锁。");
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        throw learnkit::StudyError::storage("另一个 FocusDesk 实例正在使用学习数据，请返回已打开的应用。");
    }
}

std::unique_ptr<InstanceLock> InstanceLock::take(const std::filesystem::path& file)
{
    return std::make_unique<InstanceLock>(file);
}

InstanceLock::~InstanceLock() { ::close(descriptor); }

} // namespace learnapp
