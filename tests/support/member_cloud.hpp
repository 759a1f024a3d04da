#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/fake_cloud_server.hpp"
#include "support/qt_wait.hpp"
#include "support/test_certificates.hpp"

#include <memory>

// A controller whose membership service is the fake one on 127.0.0.1 (over TLS with the test
// authority), with a member-session store the test can look into.
namespace testsupport {

// Points `bed` at `server`: its address is the saved one, its certificate trusted, and a session store
// is given, so the controller starts signed out on the login screen.
inline void useCloud(AppModelTestBed& bed, const FakeCloudServer& server)
{
    bed.httpSession.extraCertificateAuthority = TestCertificates::shared().authority;
    bed.settings->setText("cloudEndpoint", server.endpoint());
    if (!bed.credentials) bed.credentials = std::make_shared<ScriptedCredentials>();
}

// Waits until the running cloud operation, and any sync it ends with, is over.
inline bool cloudIdle(learnapp::AppModel& model)
{
    return waitUntil([&] { return !model.cloud().cloudBusy(); }, 30000);
}

inline bool login(learnapp::AppModel& model, const FakeCloudServer& server, bool importLocal = false)
{
    model.cloud().loginCloud(server.endpoint(), FakeCloudServer::username, FakeCloudServer::password, importLocal);
    return cloudIdle(model);
}

inline bool sync(learnapp::AppModel& model)
{
    model.cloud().syncCloud();
    return cloudIdle(model);
}

// Keeps a cloud operation running until the returned guard goes: a login that the service does not
// answer yet.
struct HeldCloudOperation {
    HeldCloudOperation(learnapp::AppModel& model, FakeCloudServer& server) : model(model), server(server)
    {
        server.holdRequests();
        model.cloud().loginCloud(server.endpoint(), "someone", "0123456789", false);
    }
    ~HeldCloudOperation()
    {
        server.release();
        cloudIdle(model);
    }
    learnapp::AppModel& model;
    FakeCloudServer& server;
};

} // namespace testsupport
