// The desktop keyring when the session has no bus: libsecret must not launch one.
#include "learnapp/platform/libsecret_store.hpp"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

using namespace learnapp;

namespace {

// Sets variables of the process environment for one test and puts them back afterwards.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            set(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) set(name, value);
    }

private:
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace

TEST(LibsecretStore, WithoutASessionBusThereIsNoKeyringServiceAndNothingIsLaunched)
{
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const auto programs = root / "bin";
    const auto runtime = root / "runtime";
    const auto launched = root / "launched";
    std::filesystem::create_directories(programs);
    std::filesystem::create_directories(runtime);
    // Stand-ins for what GLib would start to make a bus; each one notes that it ran.
    for (const char* name : {"dbus-launch", "dbus-daemon", "gnome-keyring-daemon"}) {
        std::ofstream(programs / name) << "#!/bin/sh\necho \"$0\" >> '" << launched.string() << "'\nexit 1\n";
        std::filesystem::permissions(programs / name, std::filesystem::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    const ScopedEnvironment environment({{"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                                         {"XDG_RUNTIME_DIR", runtime.string()},
                                         {"DISPLAY", ":99"}, // GLib launches a bus only for a display
                                         {"PATH", programs.string() + ":" + (path ? path : "/usr/bin:/bin")}});

    LibsecretStore store;
    const auto failureOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const SecretStoreError& e) {
            return std::optional(e.failure());
        }
        return std::optional<KeyringFailure>();
    };
    EXPECT_EQ(failureOf([&] { store.read("com.focusdesk.test", "key"); }), KeyringFailure::noService);
    EXPECT_EQ(failureOf([&] { store.write("com.focusdesk.test", "key", "sk", "FocusDesk test"); }), KeyringFailure::noService);
    EXPECT_EQ(failureOf([&] { store.remove("com.focusdesk.test", "key"); }), KeyringFailure::noService);
    EXPECT_FALSE(std::filesystem::exists(launched)) << "a bus helper was started";
}
