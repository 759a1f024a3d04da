// The administrator gate: ending a session early, the settings and the answer review. The key
// derivation is slow, so the check runs off the main thread and its result comes back here.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/support/numbers.hpp"

#include <cmath>

namespace learnapp {

using namespace learnkit;

namespace {

constexpr double pauseSeconds = 30;
constexpr double failuresBeforePause = 5;

} // namespace

void AppModel::authenticate(const std::string& password)
{
    if (verifying() || !gate()) return;
    const Gate asked = *gate();
    if (const auto remaining = passwordPauseRemaining()) {
        gateError = "密码尝试过多，请 " + numbers::integer(static_cast<std::int64_t>(std::ceil(*remaining))) + " 秒后重试。";
        publish();
        return;
    }

    verifying = true;
    publish();
    runInBackground<bool>(
        this,
        [password, record = administratorRecord](std::stop_token) {
            const auto configured = record();
            return configured && AdministratorPassword::verify(password, *configured);
        },
        [this, asked](TaskResult<bool> result) {
            bool accepted = false;
            try {
                accepted = result.get();
            } catch (const std::exception&) {
                // A record that cannot be read lets nobody through.
            }
            passwordChecked(asked, accepted);
        });
}

// A pause stored further ahead than one pause (a clock set back, an edited file) counts as a full
// pause from now and is stored so, so nobody is locked out for longer.
std::optional<double> AppModel::passwordPauseRemaining()
{
    const auto until = defaults->number("authLockedUntil");
    if (!until || std::isnan(*until)) return std::nullopt;
    const double now = clock->now().unixSeconds();
    const double remaining = *until - now;
    if (remaining <= 0) return std::nullopt;
    if (remaining <= pauseSeconds) return remaining;
    defaults->setNumber("authLockedUntil", now + pauseSeconds);
    return pauseSeconds;
}

void AppModel::passwordChecked(Gate asked, bool accepted)
{
    if (!accepted) {
        recordWrongPassword(asked);
        verifying = false;
        publish();
        return;
    }

    defaults->remove("authFailures");
    defaults->remove("authLockedUntil");
    // The sheet was closed or reopened for something else while the check ran.
    if (gate() != asked) {
        gateError = "操作已变化，请重新验证。";
    } else if (asked == Gate::exit) {
        endSessionByAdministrator();
    } else {
        destinationAfterGate = asked;
        gate = std::nullopt;
    }
    verifying = false;
    publish();
}

void AppModel::recordWrongPassword(Gate asked)
{
    double failures = defaults->number("authFailures").value_or(0);
    if (!(failures >= 0)) failures = 0;
    failures += 1;
    std::string text = "管理员密码不正确。";
    if (failures >= failuresBeforePause) {
        defaults->setNumber("authLockedUntil", clock->now().unixSeconds() + pauseSeconds);
        defaults->setNumber("authFailures", 0);
        text = "密码尝试过多，已暂停 30 秒。";
    } else {
        defaults->setNumber("authFailures", failures);
    }
    appendAudit(AuditKind::authenticationFailed,
                asked == Gate::exit ? "结束练习时管理员密码验证失败。" : "进入管理员界面时密码验证失败。");
    gateError = text;
}

void AppModel::gateDismissed()
{
    if (destinationAfterGate() == Gate::review) sheet_ = Sheet::review;
    else if (destinationAfterGate() == Gate::settings) sheet_ = Sheet::settings;
    destinationAfterGate = std::nullopt;
    publish();
}

void AppModel::endSessionByAdministrator()
{
    // A failed write keeps the session running, so its time accounting goes on as well.
    const auto runningPhase = phase();
    const auto runningSince = phaseStartedAt();
    const auto runningUptime = phaseUptime();
    const auto runningQuestion = phaseQuestionID();
    try {
        records_->change([&](RecordsEdit& records) {
            enterPhase(std::nullopt);
            closeSessionRecords(records, AuditKind::administratorEnded,
                                recovering() ? "管理员验证通过，关闭未正常结束的会话；原异常记录保留。"
                                             : "管理员验证通过，正常结束本次练习。",
                                clock->now());
        });
    } catch (const std::exception& e) {
        phase = runningPhase;
        phaseStartedAt = runningSince;
        phaseUptime = runningUptime;
        phaseQuestionID = runningQuestion;
        gateError = std::string("记录保存失败，未结束会话：") + e.what();
        publish();
        return;
    }
    question = std::nullopt;
    session_.interrupt(); // didUnlock() ends it
    gate = std::nullopt;
    publish();
    releaseLock();
}

} // namespace learnapp
