#include "learnapp/platform/libsecret_store.hpp"

#include "learnapp/platform/background_executor.hpp"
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
#include <memory>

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

// Runs `work(cancellable)` here, cancelled when the executor's work it runs in is asked to stop (the
// application's exit stops the calls nobody waits for any more).
template <class Work>
auto cancellableCall(const Work& work) -> decltype(work(nullptr))
{
    const std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancellable(g_cancellable_new(), &g_object_unref);
    const std::stop_callback cancel(BackgroundExecutor::currentStopToken(),
                                    [raw = cancellable.get()] { g_cancellable_cancel(raw); });
    return work(cancellable.get());
}

// Runs one libsecret call once a session bus is known to exist. libsecret's blocking calls run a
// private GLib main context and may wait on an unlock prompt; on the GUI thread that would stall the
// GLib context Qt's event loop runs on, so there the call runs on the executor while the GUI thread
// waits. Elsewhere the call runs where it is made.
template <class Work>
auto keyringCall(Work work) -> decltype(work(nullptr))
{
    requireSessionBus();
    const auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return cancellableCall(work);
    // Shared: the worker may still hold the task as this thread returns.
    auto task = std::make_shared<std::packaged_task<decltype(work(nullptr))()>>([&work] { return cancellableCall(work); });
    auto result = task->get_future();
    backgroundExecutor().start([task](std::stop_token) { (*task)(); });
    return result.get();
}

} // namespace

std::optional<std::string> LibsecretStore::read(const std::string& service, const std::string& account)
{
    return keyringCall([&](GCancellable* cancellable) -> std::optional<std::string> {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(&schema(), cancellable, &error, "service", service.c_str(), "account",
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
    keyringCall([&](GCancellable* cancellable) {
        const std::string value(secret);
        GError* error = nullptr;
        const gboolean stored
            = secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), cancellable, &error,
                                         "service", service.c_str(), "account", account.c_str(), nullptr);
        if (error) fail(error);
        // A prompt of the keyring (its password, or making the first keyring) that was dismissed ends
        // the call without an error.
        if (!stored) throw SecretStoreError(KeyringFailure::dismissed, 0, "keyring prompt dismissed");
    });
}

void LibsecretStore::remove(const std::string& service, const std::string& account)
{
    keyringCall([&](GCancellable* cancellable) {
        GError* error = nullptr;
        secret_password_clear_sync(&schema(), cancellable, &error, "service", service.c_str(), "account", account.c_str(),
                                   nullptr);
        if (error) fail(error);
    });
}

} // namespace learnapp
