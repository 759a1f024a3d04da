#pragma once

#include "learnkit/records/administrator_password.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace learnapp {

class Clock;
class SettingsStore;

// The administrator gate: the password sheet in front of ending a session early, the settings and
// the answer review. The key derivation is slow, so the check runs off the main thread; repeated
// failures pause checks for 30 seconds, counted in the settings so a restart does not reset them.
class GateController final : public QObject {
    Q_OBJECT

public:
    // Why the password sheet is open.
    enum class Gate { exit, settings, review };
    static std::string_view rawValue(Gate gate);
    static std::optional<Gate> fromRawValue(std::string_view raw);

    // `administratorRecord` is read for every check, off the main thread; `entriesAllowed` says whether
    // the administrator's entries (settings, review) may open now.
    GateController(std::shared_ptr<Clock> clock, std::shared_ptr<SettingsStore> settings,
                   std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord,
                   std::function<bool()> entriesAllowed, QObject* parent = nullptr);

    // The purpose of the open sheet; nothing while it is closed.
    const std::optional<Gate>& gate() const { return gate_; }
    const std::string& error() const { return error_; }
    bool verifying() const { return verifying_; }
    // Where an accepted check leads once the sheet has gone.
    const std::optional<Gate>& destination() const { return destination_; }

    // Opens the sheet for `asked` with no error shown.
    void open(Gate asked);
    // The same for an administrator's entry, refused silently while entries are not allowed.
    void openEntry(Gate asked);
    void close();
    // Checks the typed password for the open sheet; ignored while a check runs.
    void authenticate(const std::string& password);
    // The sheet has gone: where an accepted check leads, once.
    std::optional<Gate> takeDestination();
    // The accepted exit could not be carried out: the sheet stays open and says why.
    void refuse(const std::string& reason);

Q_SIGNALS:
    void changed();
    // A wrong password was typed for `asked`.
    void wrongPassword(learnapp::GateController::Gate asked);
    // The password to end the session was accepted. The receiver ends the session and closes the
    // sheet, or refuses.
    void exitAccepted();

private:
    std::optional<double> pauseRemaining();
    void checked(Gate asked, bool accepted);
    void countFailure();

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SettingsStore> settings_;
    std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord_;
    std::function<bool()> entriesAllowed_;

    std::optional<Gate> gate_;
    std::string error_;
    bool verifying_ = false;
    std::optional<Gate> destination_;
};

} // namespace learnapp
