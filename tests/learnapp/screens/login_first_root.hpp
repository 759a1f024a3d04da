#pragma once

#include "learnapp/screens/root_view.hpp"
#include "support/member_cloud.hpp"

#include <memory>

namespace testsupport {

// The window of an application whose membership service is set up and nobody signed in, so the
// login screen comes first. Shown, not yet painted.
struct LoginFirstRoot {
    LoginFirstRoot()
    {
        root.resize(1180, 830);
        root.show();
    }

    FakeCloudServer server;
    AppModelTestBed bed;
    std::unique_ptr<learnapp::AppModel> model = (useCloud(bed, server), bed.launch());
    learnapp::RootView root{*model};
};

} // namespace testsupport
