#include "learnapp/platform/libsecret_store.hpp"

// GLib names a struct field "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QThread>

#include <future>
#include <thread>

namespace learnapp {

namespace {

const SecretSchema& schema()
{
    static const SecretSchema value = {
        "com.focusdesk.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return value;
}

[[noreturn]] void fail(GError* error)
{
    SecretStoreError failure(error->code, error->message ? error->message : "");
    g_error_free(error);
    throw failure;
}

// libsecret's blocking calls run a private GLib main context and may wait on an unlock prompt;
// on the GUI thread that would stall the GLib context Qt's event loop runs on. Elsewhere the call
// runs where it is made.
template <class Work>
auto offGuiThread(Work work) -> decltype(work())
{
    const auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return work();
    std::packaged_task<decltype(work())()> task(std::move(work));
    auto result = task.get_future();
    std::thread(std::move(task)).join();
    return result.get();
}

} // namespace

std::optional<std::string> LibsecretStore::read(const std::string& service, const std::string& account)
{
    return offGuiThread([&]() -> std::optional<std::string> {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(&schema(), nullptr, &error, "service", service.c_str(), "account",
                                                    account.c_str(), nullptr);
        if (error) fail(error);
        if (!secret) return std::nullopt;
        std::string value(secret);
        secret_password_free(secret);
        return value;
    });
}

void LibsecretStore::write(const std::string& service, const std::string& account, std::string_view secret)
{
    offGuiThread([&] {
        const std::string value(secret);
        const std::string label = "FocusDesk " + service + " " + account;
        GError* error = nullptr;
        secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error, "service",
                                   service.c_str(), "account", account.c_str(), nullptr);
        if (error) fail(error);
    });
}

void LibsecretStore::remove(const std::string& service, const std::string& account)
{
    offGuiThread([&] {
        GError* error = nullptr;
        secret_password_clear_sync(&schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) fail(error);
    });
}

} // namespace learnapp
