#include "learnapp/platform/memory_secret_store.hpp"
#include "learnapp/platform/model_credential_store.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/failing_secret_store.hpp"

#include <gtest/gtest.h>

using namespace learnapp;

namespace {

using testsupport::storageFailureOf;

} // namespace

TEST(ModelCredentialStore, KeepsOneKeyPerServiceExactlyAsGiven)
{
    auto secrets = std::make_shared<MemorySecretStore>();
    ModelCredentialStore store("com.focusdesk.mac.model-api", secrets);
    EXPECT_EQ(store.load(), "");
    store.save("sk-first");
    store.save("  sk-second  ");
    EXPECT_EQ(store.load(), "  sk-second  ");
    EXPECT_EQ(secrets->read("com.focusdesk.mac.model-api", "model-api-key"), "  sk-second  ");
    EXPECT_EQ(ModelCredentialStore("com.focusdesk.mac.preview.model-api", secrets).load(), "");
}

TEST(ModelCredentialStore, KeysWithLineBreaksNeverReachTheKeyring)
{
    auto failing = std::make_shared<testsupport::FailingSecretStore>();
    ModelCredentialStore store("com.focusdesk.mac.model-api", failing);
    for (const char* key : {"sk-pasted\n", "sk-\r\n", "sk\rkey"})
        EXPECT_EQ(storageFailureOf([&] { store.save(key); }), "模型服务密钥不能包含换行。") << key;
    EXPECT_EQ(failing->writes, 0);
}

TEST(ModelCredentialStore, KeyringFailuresAreToldInWordsAndNeverWithTheKey)
{
    ModelCredentialStore store("com.focusdesk.mac.model-api", std::make_shared<testsupport::FailingSecretStore>());
    EXPECT_EQ(storageFailureOf([&] { store.load(); }), "无法读取模型服务密钥（没有可用的系统密钥环服务）。");
    EXPECT_EQ(storageFailureOf([&] { store.save("sk-secret"); }), "无法保存模型服务密钥（系统密钥环已锁定）。");
}
