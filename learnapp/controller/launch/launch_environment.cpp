// The controller builds no platform object: a missing facility is refused, never replaced.
#include "learnapp/controller/launch/launch_environment.hpp"

#include <stdexcept>

namespace learnapp {

namespace {

// Completes the exception's text with the facility's name: "a clock" gives "AppModel needs a
// clock".
void require(bool given, const char* facility)
{
    if (!given) throw std::invalid_argument(std::string("AppModel needs ") + facility);
}

} // namespace

// The first failed check throws, so the ones after it do not run. Members that may stay empty,
// such as bootIdentifier, questionProvider and aiEngine, are not checked.
void requireFacilities(const LaunchEnvironment& environment)
{
    require(!environment.dataDirectory.empty(), "a data directory");
    require(environment.preferences != nullptr, "a settings store");
    require(static_cast<bool>(environment.instanceLock), "a way to take the instance lock");
    require(environment.cloudCredentials != nullptr, "a member credential store");
    require(environment.modelKeys != nullptr, "a model key store");
    require(environment.clock != nullptr, "a clock");
    // An empty std::function would otherwise throw only when it is first called, long after the
    // start.
    require(static_cast<bool>(environment.terminate), "a way to end the application");
    require(static_cast<bool>(environment.administratorRecord), "the administrator password record");
    require(environment.files != nullptr, "a file chooser");
}

} // namespace learnapp
