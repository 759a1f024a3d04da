#include "bench/member_installation.hpp"

#include "bench/local_environment.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "support/qt_wait.hpp"

#include <stdexcept>

namespace benchfixture {

MemberInstallation::MemberInstallation() : environment_(localEnvironment(folder_))
{
    // As the shell starts: looking for a member's sign-in, not kept to this machine's records.
    environment_.localRecords = false;
}

std::filesystem::path MemberInstallation::rootDirectory() const { return environment_.dataDirectory; }

void MemberInstallation::launch() { model_ = std::make_unique<learnapp::AppModel>(environment_); }

void MemberInstallation::relaunch()
{
    model_.reset(); // first: the next one takes the instance lock
    launch();
}

std::string MemberInstallation::signIn(const std::string& endpoint, const std::string& username,
                                       const std::string& password, bool importLocal)
{
    model_->cloud().loginCloud(endpoint, username, password, importLocal);
    return whenIdle("the sign-in");
}

std::string MemberInstallation::sync()
{
    model_->cloud().syncCloud();
    return whenIdle("the sync");
}

std::string MemberInstallation::whenIdle(const char* operation)
{
    const auto& cloud = model_->cloud();
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(operationLimit);
    if (!testsupport::waitUntil([&] { return !cloud.cloudBusy(); }, static_cast<int>(limit.count())))
        throw std::runtime_error(std::string(operation) + " was still under way after "
                                 + std::to_string(operationLimit.count()) + " minutes: " + cloud.cloudStatus());
    return cloud.cloudStatus();
}

} // namespace benchfixture
