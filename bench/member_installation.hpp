#pragma once

#include "learnapp/controller/app_model.hpp"

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace benchfixture {

// One installation of the application for a member: its own data folder, settings and keyring (kept in
// memory), and the controller the shell builds, driven through its cloud account's own operations.
class MemberInstallation {
public:
    // How long an operation of the account may stay busy before the check gives up on it.
    static constexpr std::chrono::minutes operationLimit{30};

    MemberInstallation();

    // Where the signed-out records are read from ("learning.json" in it).
    std::filesystem::path rootDirectory() const;
    // The controller on the folder; its records are read before this returns.
    void launch();
    // Ends the controller as a quit does and launches it again on what it left.
    void relaunch();
    learnapp::AppModel& model() { return *model_; }

    // Each waits until the account is no longer busy and returns the status it shows then. Throws
    // std::runtime_error when the account is still busy after operationLimit.
    std::string signIn(const std::string& endpoint, const std::string& username, const std::string& password,
                       bool importLocal);
    std::string sync();

private:
    std::string whenIdle(const char* operation);

    QTemporaryDir folder_;
    learnapp::AppModel::Environment environment_;
    std::unique_ptr<learnapp::AppModel> model_;
};

} // namespace benchfixture
