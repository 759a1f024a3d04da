#include "learnapp/platform/libsecret_store.hpp"

#include "learnapp/platform/libsecret_failure.hpp"

// GLib names a struct field "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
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
    SecretStoreError failure(keyringFailureOf(*error), error->code, error->message ? error->message : "");
    g_error_free(error);
    throw failure;
}

// Without a session bus GLib would launch one (dbus-launch, then the keyring daemon on it) that
// outlives the application; no bus is no keyring service instead. GLib finds the bus from the
// address variable or at $XDG_RUNTIME_DIR/bus.
void requireSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ignored)) return;
    throw SecretStoreError(KeyringFailure::noService, 0, "no session bus");
}

// Runs one libsecret call once a session bus is known to exist. libsecret's blocking calls run a
// private GLib main context and may wait on an unlock prompt; on the GUI thread that would stall the
// GLib context Qt's event loop runs on. Elsewhere the call runs where it is made.
template <class Work>
auto keyringCall(Work work) -> decltype(work())
{
    requireSessionBus();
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
    return keyringCall([&]() -> std::optional<std::string> {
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

void LibsecretStore::write(const std::string& service, const std::string& account, std::string_view secret,
                           const std::string& label)
{
    keyringCall([&] {
        const std::string value(secret);
        GError* error = nullptr;
        const gboolean stored
            = secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr, &error,
                                         "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) fail(error);
        // A prompt of the keyring (its password, or making the first keyring) that was dismissed ends
        // the call without an error.
        if (!stored) throw SecretStoreError(KeyringFailure::dismissed, 0, "keyring prompt dismissed");
    });
}

void LibsecretStore::remove(const std::string& service, const std::string& account)
{
    keyringCall([&] {
        GError* error = nullptr;
        secret_password_clear_sync(&schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) fail(error);
    });
}

} // namespace learnapp
