#pragma once

#include "learnapp/shell/root_view.hpp"
#include "support/member_cloud.hpp"

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// The window of an application whose membership service is set up and nobody signed in, so the
// login screen comes first; on the given records file when there is one. Shown, not yet painted.
struct LoginFirstRoot {
    explicit LoginFirstRoot(const std::optional<std::string>& records = std::nullopt) : model(launched(records))
    {
        root.resize(1180, 830);
        root.show();
    }

    FakeCloudServer server;
    AppModelTestBed bed;
    std::unique_ptr<learnapp::AppModel> model;
    learnapp::RootView root{*model};

private:
    std::unique_ptr<learnapp::AppModel> launched(const std::optional<std::string>& records)
    {
        useCloud(bed, server);
        if (records) AppModelTestBed::writeFile(bed.recordsFile(), *records);
        return bed.launch();
    }
};

} // namespace testsupport
