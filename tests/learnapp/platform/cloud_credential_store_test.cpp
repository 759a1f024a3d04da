#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/memory_secret_store.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/failing_secret_store.hpp"

#include <gtest/gtest.h>

using namespace learnapp;
using learnkit::CloudSession;

namespace {

CloudSession session(std::string token = "t-1")
{
    return {{*learnkit::Uuid::parse("0A1B2C3D-0000-4000-8000-000000000001"), "mei"}, std::move(token), 1.8e9};
}

using testsupport::FailingSecretStore;

using testsupport::storageFailureOf;

} // namespace

TEST(CloudCredentialStore, StoresReplacesAndDeletesOneItem)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    CloudCredentialStore store("com.focusdesk.mac.cloud", secrets);

    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_NO_THROW(store.save(std::nullopt));

    store.save(session("first"));
    store.save(session("second"));
    EXPECT_EQ(store.load(), session("second"));
    EXPECT_EQ(secrets->read("com.focusdesk.mac.cloud", "member-session"), learnkit::json::encode(session("second")));

    CloudCredentialStore other("com.focusdesk.other", secrets);
    EXPECT_EQ(other.load(), std::nullopt);

    store.save(std::nullopt);
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(CloudCredentialStore, DamagedItemFailsWithTheDecoderError)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    secrets->write("svc", "member-session", "{\"token\":\"x\"}", "label");
    EXPECT_THROW(CloudCredentialStore("svc", secrets).load(), learnkit::json::Error);
}

TEST(CloudCredentialStore, KeyringFailuresAreToldInWords)
{
    CloudCredentialStore store("svc", std::make_shared<FailingSecretStore>());
    EXPECT_EQ(storageFailureOf([&] { store.load(); }), "无法读取会员登录凭据（没有可用的系统密钥环服务）。");
    EXPECT_EQ(storageFailureOf([&] { store.save(session()); }), "无法保存会员登录凭据（系统密钥环已锁定）。");
    EXPECT_EQ(storageFailureOf([&] { store.save(std::nullopt); }), "无法清除会员登录凭据。");
}
