/*
 * Puts an administrator password check in front of the exit, settings and review gates. open sets
 * the gate, authenticate runs the check in the background, and checked takes the result back: an
 * accepted exit emits exitAccepted, another gate becomes the destination that takeDestination
 * hands out once. Failures are counted in the settings store, and the fifth in a row starts a
 * pause that authenticate looks at before it begins another check.
 */
#include "learnapp/controller/gate/gate_controller.hpp"

#include "learnapp/controller/background_task.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/support/numbers.hpp"

#include <cmath>
#include <cstdint>
#include <utility>

namespace learnapp {

namespace {

// Also the longest pause pauseRemaining accepts from the settings. The message in countFailure
// spells the number out, so the two change together.
constexpr double pauseSeconds = 30;
constexpr double failuresBeforePause = 5;

} // namespace

std::string_view GateController::rawValue(Gate gate)
{
    switch (gate) {
    case Gate::exit: return "exit";
    case Gate::settings: return "settings";
    case Gate::review: return "review";
    }
    return {};
}

std::optional<GateController::Gate> GateController::fromRawValue(std::string_view raw)
{
    // Compares against rawValue, so the names stand in one place; a new gate must join this list
    // too, or its name is not recognised.
    for (const auto gate : {Gate::exit, Gate::settings, Gate::review})
        if (rawValue(gate) == raw) return gate;
    return std::nullopt;
}

GateController::GateController(std::shared_ptr<Clock> clock, std::shared_ptr<SettingsStore> settings,
                               std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord,
                               std::function<bool()> entriesAllowed, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), settings_(std::move(settings)),
      administratorRecord_(std::move(administratorRecord)), entriesAllowed_(std::move(entriesAllowed))
{
}

void GateController::open(Gate asked)
{
    error_.clear();
    gate_ = asked;
    Q_EMIT changed();
}

void GateController::openEntry(Gate asked)
{
    if (entriesAllowed_()) open(asked);
}

void GateController::close()
{
    gate_ = std::nullopt;
    Q_EMIT changed();
}

void GateController::refuse(const std::string& reason)
{
    error_ = reason;
    Q_EMIT changed();
}

std::optional<GateController::Gate> GateController::takeDestination() { return std::exchange(destination_, std::nullopt); }

void GateController::authenticate(const std::string& password)
{
    if (verifying_ || !gate_) return;
    // Kept for the whole check, because the sheet may be closed or reopened for another gate
    // before the result arrives.
    const Gate asked = *gate_;
    if (const auto remaining = pauseRemaining()) {
        // Rounded up, so the wait does not read 0 while the pause lasts: 0.2 seconds left shows as
        // 1.
        error_
            = "密码尝试过多，请 " + learnkit::numbers::integer(static_cast<std::int64_t>(std::ceil(*remaining))) + " 秒后重试。";
        Q_EMIT changed();
        return;
    }

    verifying_ = true;
    Q_EMIT changed();
    runInBackground<bool>(
        this,
        [password, record = administratorRecord_](std::stop_token) {
            // The task works on its own copies of the password and the record function and does
            // not touch the controller off the main thread. With no record configured the password
            // is refused.
            const auto configured = record();
            return configured && learnkit::AdministratorPassword::verify(password, *configured);
        },
        [this, asked](TaskResult<bool> result) {
            bool accepted = false;
            try {
                accepted = result.get();
            } catch (const std::exception&) {
                // A record that cannot be read lets nobody through.
            }
            checked(asked, accepted);
        });
}

// A pause stored further ahead than one pause (a clock set back, an edited file) counts as a full
// pause from now and is stored so, so nobody is locked out for longer.
std::optional<double> GateController::pauseRemaining()
{
    const auto until = settings_->number("authLockedUntil");
    // NaN has to be dropped here: it fails both comparisons below and would end up as a full
    // pause.
    if (!until || std::isnan(*until)) return std::nullopt;
    const double now = clock_->now().unixSeconds();
    const double remaining = *until - now;
    if (remaining <= 0) return std::nullopt;
    // At time 80 a stored 100 leaves 20, returned as it is; a stored 1000 leaves 920, so 110 is
    // stored and 30 returned.
    if (remaining <= pauseSeconds) return remaining;
    settings_->setNumber("authLockedUntil", now + pauseSeconds);
    return pauseSeconds;
}

void GateController::checked(Gate asked, bool accepted)
{
    if (!accepted) {
        countFailure();
        Q_EMIT wrongPassword(asked);
    } else {
        // An accepted password clears the count and the pause even when the sheet has changed
        // meanwhile.
        settings_->remove("authFailures");
        settings_->remove("authLockedUntil");
        // The sheet was closed or reopened for something else while the check ran.
        if (gate_ != asked) {
            error_ = "操作已变化，请重新验证。";
        } else if (asked == Gate::exit) {
            Q_EMIT exitAccepted();
        } else {
            destination_ = asked;
            gate_ = std::nullopt;
        }
    }
    // Cleared after the signals above, so a slot they call directly still finds a check running
    // and cannot start another.
    verifying_ = false;
    Q_EMIT changed();
}

void GateController::countFailure()
{
    double failures = settings_->number("authFailures").value_or(0);
    // Written as a negation so that NaN is reset as well as a negative count.
    if (!(failures >= 0)) failures = 0;
    failures += 1;
    if (failures >= failuresBeforePause) {
        settings_->setNumber("authLockedUntil", clock_->now().unixSeconds() + pauseSeconds);
        // The count starts over with the pause, so it takes five more failures to bring on the
        // next one.
        settings_->setNumber("authFailures", 0);
        error_ = "密码尝试过多，已暂停 30 秒。";
    } else {
        settings_->setNumber("authFailures", failures);
        error_ = "管理员密码不正确。";
    }
}

} // namespace learnapp
