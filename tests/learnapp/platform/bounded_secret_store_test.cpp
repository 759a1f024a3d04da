#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnapp/platform/model_credential_store.hpp"
#include "support/failing_secret_store.hpp"
#include "support/held_secret_store.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace learnapp;
using namespace std::chrono_literals;

namespace {

const std::string service = "com.focusdesk.test";

KeyringFailure failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SecretStoreError& e) {
        return e.failure();
    }
    ADD_FAILURE() << "no keyring failure";
    return KeyringFailure::failed;
}

} // namespace

TEST(BoundedSecretStore, AKeyringThatNeverAnswersTimesOutAtTheLimit)
{
    auto keyring = std::make_shared<testsupport::HeldSecretStore>();
    BoundedSecretStore bounded(keyring, {50ms, 80ms});
    EXPECT_EQ(failureOf([&] { bounded.read(service, "key"); }), KeyringFailure::timedOut);
    EXPECT_EQ(failureOf([&] { bounded.write(service, "key", "sk", "label"); }), KeyringFailure::timedOut);
    EXPECT_EQ(failureOf([&] { bounded.remove(service, "key"); }), KeyringFailure::timedOut);
    // Each call went on in a thread of its own (it may reach the keyring only now on a loaded machine).
    for (int waited = 0; keyring->calls() < 3 && waited < 60000; waited += 10) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(keyring->calls(), 3);

    // The late answers are dropped; once the keyring answers again, so does the store (a loaded
    // machine may still miss the short limit now and then, so a few tries are allowed).
    keyring->release();
    bool answered = false;
    for (int tries = 0; !answered && tries < 100; ++tries) {
        try {
            bounded.read(service, "key");
            answered = true;
        } catch (const SecretStoreError& e) {
            ASSERT_EQ(e.failure(), KeyringFailure::timedOut);
        }
    }
    EXPECT_TRUE(answered);
}

TEST(BoundedSecretStore, AnswersAndFailuresWithinTheLimitPassThrough)
{
    auto keyring = std::make_shared<testsupport::HeldSecretStore>();
    keyring->preset(service, "key", "sk-stored");
    BoundedSecretStore bounded(keyring, {60s, 60s});
    // Answers after a while, still inside the limit.
    auto read = std::async(std::launch::async, [&] { return bounded.read(service, "key"); });
    EXPECT_EQ(read.wait_for(100ms), std::future_status::timeout);
    keyring->release();
    EXPECT_EQ(read.get(), "sk-stored");

    keyring->failure = KeyringFailure::locked;
    EXPECT_EQ(failureOf([&] { bounded.write(service, "key", "sk", "label"); }), KeyringFailure::locked);
}

TEST(KeyringFailure, MessagesSayWhatHappenedInWords)
{
    struct Case {
        KeyringFailure failure;
        const char* read;
        const char* saved;
    };
    const Case cases[] = {
        {KeyringFailure::locked, "无法读取模型服务密钥（系统密钥环已锁定）。", "无法保存模型服务密钥（系统密钥环已锁定）。"},
        {KeyringFailure::noService, "无法读取模型服务密钥（没有可用的系统密钥环服务）。",
         "无法保存模型服务密钥（没有可用的系统密钥环服务）。"},
        {KeyringFailure::refused, "无法读取模型服务密钥（系统密钥环拒绝了访问）。",
         "无法保存模型服务密钥（系统密钥环拒绝了访问）。"},
        {KeyringFailure::timedOut, "无法读取模型服务密钥（系统密钥环没有响应）。",
         "无法保存模型服务密钥（系统密钥环没有响应）。"},
        {KeyringFailure::dismissed, "无法读取模型服务密钥（系统密钥环的提示窗口已被关闭）。",
         "无法保存模型服务密钥（系统密钥环的提示窗口已被关闭）。"},
        {KeyringFailure::failed, "无法读取模型服务密钥（系统密钥环出错）。", "无法保存模型服务密钥（系统密钥环出错）。"},
    };
    for (const auto& c : cases) {
        auto keyring = std::make_shared<testsupport::HeldSecretStore>();
        keyring->failure = c.failure;
        keyring->release();
        ModelCredentialStore store(service, keyring);
        EXPECT_EQ(testsupport::storageFailureOf([&] { store.load(); }), c.read);
        EXPECT_EQ(testsupport::storageFailureOf([&] { store.save("sk"); }), c.saved);
    }
}
