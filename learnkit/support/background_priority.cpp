#include "learnkit/support/background_priority.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace learnkit {

void runBehindTheWindow()
{
    // On Linux a niceness belongs to one thread and passes to the threads it creates.
    constexpr int niceness = 10;
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness);
}

} // namespace learnkit
