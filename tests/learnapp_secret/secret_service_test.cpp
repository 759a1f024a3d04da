// Runs against a real Secret Service: a private session bus with an unlocked keyring
// (tests/support/with-secret-session.sh).
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/libsecret_store.hpp"
#include "learnapp/platform/model_credential_store.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

// GLib names a struct field "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

using namespace learnapp;

namespace {
const std::string service = "com.focusdesk.test";
const std::string memberService = "com.focusdesk.mac.cloud";

// The labels of the keyring items that carry the attributes of `account` of `service`, as a password
// manager lists them.
std::vector<std::string> labelsOf(const std::string& service, const std::string& account)
{
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    GError* error = nullptr;
    GList* items = secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return {"(search failed)"};
    }
    std::vector<std::string> labels;
    for (GList* item = items; item; item = item->next) {
        gchar* label = secret_item_get_label(SECRET_ITEM(item->data));
        labels.emplace_back(label ? label : "");
        g_free(label);
    }
    g_list_free_full(items, g_object_unref);
    return labels;
}
} // namespace

TEST(SecretService, StoresReadsReplacesAndDeletes)
{
    LibsecretStore store;
    store.remove(service, "key");
    EXPECT_EQ(store.read(service, "key"), std::nullopt);

    store.write(service, "key", "first", "FocusDesk test");
    store.write(service, "key", "sk-秘密", "FocusDesk test");
    EXPECT_EQ(store.read(service, "key"), "sk-秘密");
    EXPECT_EQ(store.read(service, "other"), std::nullopt);
    EXPECT_EQ(store.read("com.focusdesk.elsewhere", "key"), std::nullopt);

    store.remove(service, "key");
    EXPECT_EQ(store.read(service, "key"), std::nullopt);
    EXPECT_NO_THROW(store.remove(service, "key"));
}

TEST(SecretService, MemberSessionFromAWorkerThread)
{
    CloudCredentialStore store(service, std::make_shared<LibsecretStore>());
    const learnkit::CloudSession session{{learnkit::Uuid::random(), "mei"}, "token", 1.9e9};

    auto loaded = std::async(std::launch::async, [&] {
                      store.save(session);
                      return store.load();
                  }).get();
    EXPECT_EQ(loaded, session);

    store.save(std::nullopt);
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(SecretService, MemberSessionIsOneCompactItemPerServiceName)
{
    auto secrets = std::make_shared<LibsecretStore>();
    CloudCredentialStore store(memberService, secrets);
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_NO_THROW(store.save(std::nullopt));

    const auto id = *learnkit::Uuid::parse("5c3e0d8a-7b41-4f2a-9e6d-1a2b3c4d5e6f");
    store.save(learnkit::CloudSession{{id, "mei"}, "first-token", 1.9e9});
    const learnkit::CloudSession second{{id, "mei"}, "second-token", 1893456000.5};
    store.save(second);
    EXPECT_EQ(labelsOf(memberService, "member-session"), std::vector<std::string>{"FocusDesk 会员登录"});
    EXPECT_EQ(store.load(), second);
    EXPECT_EQ(secrets->read(memberService, "member-session"),
              R"({"account":{"id":"5C3E0D8A-7B41-4F2A-9E6D-1A2B3C4D5E6F","username":"mei"},"token":"second-token",)"
              R"("expiresAt":1893456000.5})");

    CloudCredentialStore other("com.focusdesk.other", secrets);
    EXPECT_EQ(other.load(), std::nullopt);
    other.save(std::nullopt);
    EXPECT_EQ(store.load(), second);

    store.save(std::nullopt);
    EXPECT_EQ(labelsOf(memberService, "member-session"), std::vector<std::string>{});
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST(SecretService, DamagedMemberSessionFailsWithTheDecoderError)
{
    auto secrets = std::make_shared<LibsecretStore>();
    secrets->write(memberService, "member-session", "not a session", "FocusDesk test");
    CloudCredentialStore store(memberService, secrets);
    EXPECT_THROW(store.load(), learnkit::json::Error);
    // The next login overwrites the damaged item.
    const learnkit::CloudSession session{{learnkit::Uuid::random(), "mei"}, "token", 1};
    store.save(session);
    EXPECT_EQ(store.load(), session);
    store.save(std::nullopt);
}

TEST(SecretService, ModelKeyIsOneItemWithTheFixedAccount)
{
    auto secrets = std::make_shared<LibsecretStore>();
    const std::string keyService = "com.focusdesk.test.model-api";
    ModelCredentialStore store(keyService, secrets);
    EXPECT_EQ(store.load(), "");
    store.save("sk-first");
    store.save(" sk-秘密 ");
    EXPECT_EQ(labelsOf(keyService, "model-api-key"), std::vector<std::string>{"FocusDesk 模型服务密钥"});
    EXPECT_EQ(store.load(), " sk-秘密 ");
    EXPECT_THROW(store.save("sk-new\n"), learnkit::StudyError);
    EXPECT_EQ(store.load(), " sk-秘密 ");
    EXPECT_EQ(ModelCredentialStore("com.focusdesk.test.other", secrets).load(), "");
    secrets->remove(keyService, "model-api-key");
}
