// Login, relaunch and logout of a member with the session kept by a real Secret Service
// (tests/support/with-secret-session.sh).
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/libsecret_store.hpp"
#include "support/cloud_fixtures.hpp"
#include "support/member_cloud.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using namespace testsupport;

TEST(MemberKeyring, LoginInstallsTheAccountAndSurvivesARelaunchUntilLogout)
{
    FakeCloudServer server;
    server.storeRevision(json::encode(cloudSnapshot()));
    AppModelTestBed bed;
    useCloud(bed, server);
    const auto keyring = std::make_shared<learnapp::CloudCredentialStore>("com.focusdesk.test.member",
                                                                          std::make_shared<learnapp::LibsecretStore>());
    keyring->save(std::nullopt);
    auto environment = bed.environment();
    environment.cloudCredentials = keyring;

    auto model = std::make_unique<learnapp::AppModel>(environment);
    ASSERT_FALSE(model->cloud().cloudSession());
    ASSERT_TRUE(login(*model, server));
    ASSERT_TRUE(model->cloud().cloudSession());
    EXPECT_EQ(keyring->load(), model->cloud().cloudSession());
    EXPECT_EQ(model->records().store().sessions.size(), 1u);
    EXPECT_EQ(model->records().store().sessions.front().id, fixedID(10));

    // The next launch finds the member in the keyring and the records in the member cache.
    const auto session = model->cloud().cloudSession();
    model.reset();
    model = std::make_unique<learnapp::AppModel>(environment);
    EXPECT_EQ(model->cloud().cloudSession(), session);
    EXPECT_FALSE(model->cloud().cloudRestoring());
    EXPECT_EQ(model->records().store().sessions.size(), 1u);

    ASSERT_TRUE(sync(*model));
    model->cloud().logoutCloud();
    ASSERT_TRUE(cloudIdle(*model));
    EXPECT_EQ(model->cloud().cloudStatus(), "已退出会员账号 · 账号资料仍有云端备份");
    EXPECT_EQ(keyring->load(), std::nullopt);
    model.reset();
    model = std::make_unique<learnapp::AppModel>(environment);
    EXPECT_FALSE(model->cloud().cloudSession());
}
