// The member's walk (see StudentWalk): signed in with this computer's records, on the dashboard
// through syncs, practising through syncs.
#include "bench/process_figures.hpp"
#include "bench/student_walk.hpp"
#include "bench/walk_member.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/root_view.hpp"

#include <QAbstractButton>
#include <QTest>

#include <cstdio>

namespace benchfixture {

using namespace std::chrono_literals;

namespace {

// Generous: at launch the records are read and decoded, on a busy machine.
constexpr auto readLimit = 300s;
// Generous: signing in brings the whole history in and uploads it, on a busy machine.
constexpr auto signInLimit = 900s;
// A sync comes every minute unless the last one is still running.
constexpr auto syncLimit = 300s;
constexpr int idleSyncs = 3;
constexpr int practiceSyncs = 2;
// A sync's writes handed to another thread are counted over this long after it.
constexpr auto syncWrites = 2s;
// What may follow a sync's end on the main thread (the screens it changed).
constexpr auto syncAftermath = 100ms;

// How the account's status begins when a login or a sync did not complete.
constexpr const char* loginRefused = "登录未完成";
constexpr const char* syncFailed = "同步暂未完成";

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

void StudentWalk::runMember(const std::string& endpoint)
{
    endpoint_ = endpoint;
    syncs_.emplace(model_.cloud());
    figures_.member.emplace();
    std::error_code error;
    figures_.fileSize = std::filesystem::file_size(model_.rootDirectory() / "learning.json", error);
    auto shown = idleThroughSyncs(signIn(loginScreen()));
    quit(lastSync(practiseThroughSyncs(shown)));
}

void StudentWalk::typeInto(const std::string& step, const char* field, const std::string& text)
{
    auto& widget = driver_.need(step, field);
    // Replaces what the field holds, as a student selecting it all and typing over it does.
    QTest::keyClick(&widget, Qt::Key_A, Qt::ControlModifier);
    for (const char character : text) ScreenDriver::key(widget, character);
}

StudentWalk::Shown StudentWalk::signIn(Shown login)
{
    const std::string step = "sign-in";
    // Until the local records are read the login is refused.
    const auto ready = driver_.waitShown(
        "sign-in: the local records read", [this] { return model_.recordsUsable() && usable("cloud.username"); },
        [this] { return root_.currentWidget(); }, readLimit);
    record("sign-in: the local records read", login.at, ready);

    typeInto(step, "cloud.username", WalkMember::username);
    typeInto(step, "cloud.password", WalkMember::password);
    auto& importLocal = driver_.need<QAbstractButton>(step, "cloud.importLocal");
    QTest::keyClick(&importLocal, Qt::Key_Space);
    if (!importLocal.isChecked()) throw WalkFailure(step, "\"导入\" could not be ticked");
    ScreenDriver::click(driver_.need(step, "cloud.endpointGroup.header"));
    driver_.waitUntil(WalkClock::now() + pace_.pause);
    typeInto(step, "cloud.endpoint", endpoint_);

    const auto& cloud = model_.cloud();
    const auto clickAt = WalkClock::now() + pace_.pause;
    const auto refused = [&] { return startsWith(cloud.cloudStatus(), loginRefused); };
    const auto dashboard = driver_.act(
        step, clickAt, clicking(step, "cloud.login"),
        [&] { return refused() || (syncs_->overSince(clickAt) >= 1 && onDashboard() && usable("start.start")); },
        [this] { return root_.currentWidget(); }, signInLimit);
    if (refused()) throw WalkFailure(step, "the login did not complete: " + cloud.cloudStatus());
    const auto signedIn = record("sign-in: login → usable dashboard, the first sync over", clickAt, dashboard);
    figures_.member->signIn = signedIn.time;
    figures_.member->signInStall = signedIn.stall;
    // The walk goes on: what the window does with an account that does not sync is measured too.
    if (const auto& first = syncs_->syncs().back().outcome; startsWith(first, syncFailed)) {
        figures_.member->firstSyncFailure = first;
        std::printf("the first sync after signing in did not complete: %s\n", first.c_str());
        std::fflush(stdout);
    }
    return dashboard;
}

StudentWalk::Shown StudentWalk::idleThroughSyncs(Shown dashboard)
{
    auto& idle = figures_.member->idle;
    idle.from = after(dashboard);
    driver_.waitUntil(idle.from);
    const auto bytes = bytesWritten();
    const auto deadline = idle.from + idleSyncs * syncLimit;
    while (syncs_->overSince(idle.from) < idleSyncs) {
        if (WalkClock::now() > deadline)
            throw WalkFailure("idle on the dashboard", "fewer than " + std::to_string(idleSyncs) + " syncs");
        driver_.waitUntil(WalkClock::now() + 1s);
    }
    idle.to = syncs_->syncs().back().end + syncWrites;
    driver_.waitUntil(idle.to);
    idle.bytes = bytesWritten() - bytes;
    idle.stall = probe_.longestStall(idle.from, idle.to);
    noteMessage();
    return {WalkClock::now(), true};
}

StudentWalk::Shown StudentWalk::practiseThroughSyncs(Shown dashboard)
{
    // A sync greys the dashboard: the student waits for the start button.
    const std::string wait = "practice (member): the start button usable";
    const auto usableAt = driver_.waitShown(
        wait, [this] { return onDashboard() && usable("start.start"); }, [this] { return root_.currentWidget(); }, syncLimit);
    record(wait, dashboard.at, usableAt);

    std::optional<learnkit::Uuid> session;
    const auto shown = practice("member", usableAt, [&](WalkClock::time_point since) {
        if (!model_.store().attempts.empty()) session = model_.store().attempts.back().sessionID;
        keepAnswering(
            "practice (member): syncs", [&] { return syncs_->overSince(since) >= practiceSyncs; }, practiceSyncs * syncLimit,
            "fewer than " + std::to_string(practiceSyncs) + " syncs");
    });
    const auto& practised = figures_.practices.back();
    figures_.member->practising
        = {practised.from, practised.to, practised.bytes, probe_.longestStall(practised.from, practised.to)};
    figures_.member->answers = practised.answers.size();
    for (const auto& attempt : model_.store().attempts)
        if (session && attempt.sessionID == *session) memberAnswers_.push_back(attempt.id.string());
    return shown;
}

StudentWalk::Shown StudentWalk::lastSync(Shown dashboard)
{
    // Only the sync's end: a next one may grey the dashboard at once.
    const auto since = dashboard.at;
    const auto deadline = since + syncLimit;
    while (syncs_->overSince(since) < 1) {
        if (WalkClock::now() > deadline) throw WalkFailure("after the practice", "no sync over");
        driver_.waitUntil(WalkClock::now() + 1s);
    }
    const Shown over{syncs_->syncs().back().end, true};
    record("after the practice: the next sync over", since, over);
    return over;
}

void StudentWalk::finishMember()
{
    auto& member = *figures_.member;
    member.syncs = syncs_->syncs();
    for (auto& sync : member.syncs) sync.stall = probe_.longestStall(sync.start, sync.end + syncAftermath);
    member.service = answersOnService(endpoint_, WalkMember::username, WalkMember::password, memberAnswers_);
}

} // namespace benchfixture
