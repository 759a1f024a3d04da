/*
 * Plays a student's session on the application's real widgets and times the results from the
 * planned moment of the input to the finished frame. run() goes from the login screen over the
 * dashboard, reports, course detail and two practices to the quit shortcut. Each part takes the
 * Shown of the one before, which sets when its first input is due, and leaves the dashboard in
 * front for the next. Heartbeats arrive while the driver's waits run the event loop and add to the
 * same figures. finish() comes after the event loop has ended, when the heartbeats that disturbed
 * keystrokes are known.
 */
#include "bench/student_walk.hpp"

#include "bench/process_figures.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/screens/root_view.hpp"
#include "learnapp/shell/app_delegate.hpp"
#include "learnapp/shell/main_window.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace benchfixture {

using namespace std::chrono_literals;

namespace {

// Generous: at launch the records are read and decoded, on a busy machine.
constexpr auto launchLimit = 300s;
constexpr auto stepLimit = 120s;
// A heartbeat's writes are counted over this long from its start.
constexpr auto heartbeatWindow = 2s;
// What may follow a heartbeat's tick on the main thread (the screens it changed).
constexpr auto heartbeatAftermath = 100ms;
// A keystroke waits for the main thread at most until the next frame of a 60 Hz screen.
constexpr auto keystrokeFrame = 16ms;

constexpr const char* administratorPassword = "FocusDesk-2027";
constexpr const char* writtenAnswer = "The total energy stays the same because energy is conserved.";

learnapp::RootView& rootOf(learnapp::AppDelegate& delegate)
{
    auto* root = dynamic_cast<learnapp::RootView*>(delegate.window()->centralWidget());
    if (!root) throw WalkFailure("launch", "the main window holds no root view");
    return *root;
}

Milliseconds between(WalkClock::time_point from, WalkClock::time_point to) { return Milliseconds(to - from); }

} // namespace

StudentWalk::StudentWalk(learnapp::AppDelegate& delegate, const MainThreadProbe& probe, WalkClock::time_point started, Pace pace)
    : model_(delegate.model()), root_(rootOf(delegate)), window_(*delegate.window()), probe_(probe), started_(started),
      pace_(pace), driver_(window_)
{
    figures_.heartbeatWindow = heartbeatWindow;
}

QString StudentWalk::screen() const { return root_.currentWidget()->objectName(); }

QWidget* StudentWalk::sheet() const { return root_.sheets().currentSheet(); }

bool StudentWalk::sheetShown(const char* name) const
{
    const QWidget* shown = sheet();
    return shown && shown->objectName() == QLatin1String(name) && shown->isVisible();
}

// The current widget alone is not enough: an open sheet or a greyed dashboard would not take the
// next click.
bool StudentWalk::onDashboard() const
{
    return screen() == QLatin1String("root.dashboard") && !root_.sheets().presenting() && root_.currentWidget()->isEnabled();
}

// The question before stays in the model with its feedback until the next one comes, so a
// submitted question or a busy model does not count as a new question.
bool StudentWalk::questionShown() const
{
    return screen() == QLatin1String("root.practice") && model_.practice().question() && !model_.busy()
           && !model_.practice().submitted() && usable("question.prompt");
}

bool StudentWalk::trendShown() const
{
    // The trend comes after the rest of the sheet: the step ends when it is drawn too.
    for (const char* name : {"detail.trend", "detail.noTrend"})
        if (const QWidget* widget = driver_.find(name); widget && widget->isVisible()) return true;
    return false;
}

bool StudentWalk::usable(const char* name) const
{
    const QWidget* widget = driver_.find(name);
    return widget && widget->isEnabled();
}

// The widget is looked up when the action runs, not when the step is set up, so it may appear
// during the wait before. The step is copied but the name is kept as a pointer, which must outlive
// the returned function; string literals do.
std::function<void()> StudentWalk::clicking(const std::string& step, const char* name) const
{
    return [this, step, name] { ScreenDriver::click(driver_.need(step, name)); };
}

// Time and stall both start at the planned moment, so lateness counts: an input due at 1,000 ms,
// reached by the event loop at 1,150 and shown at 1,180, is a step of 180 ms.
WalkFigures::Step StudentWalk::record(const std::string& name, WalkClock::time_point from, const Shown& shown)
{
    figures_.steps.push_back({name, between(from, shown.at), probe_.longestStall(from, shown.at), shown.painted, from, shown.at});
    noteMessage();
    return figures_.steps.back();
}

// The model is asked when a step is recorded, so a message that stays up over several steps is
// noted once. The sequence A, A, B, A gives A, B, A.
void StudentWalk::noteMessage()
{
    if (const auto& message = model_.message())
        if (messages_.empty() || messages_.back() != *message) messages_.push_back(*message);
}

void StudentWalk::run()
{
    auto shown = dashboardClick(launch());
    shown = reports(shown);
    shown = courseDetail(shown);
    // The returned function gets the start of its practice, so heartbeats that came during the
    // answers count towards the number wanted.
    const auto heartbeats = [this](const std::string& source) {
        return [this, source](WalkClock::time_point since) {
            liveThroughHeartbeats("practice (" + source + "): heartbeats", pace_.heartbeats, since);
        };
    };
    shown = practice("curriculum", shown, heartbeats("curriculum"));
    shown = useDemoQuestions(shown);
    quit(practice("demo", shown, heartbeats("demo")));
}

void StudentWalk::quit(Shown last)
{
    // Kept for finish(), which measures the quit from here to the end of the event loop, after
    // this function has returned.
    quitAt_ = after(last);
    driver_.waitUntil(quitAt_);
    // The quit command of the menu, by its shortcut; it ends the event loop.
    QTest::keyClick(&window_, Qt::Key_Q, Qt::ControlModifier);
}

WalkFigures& StudentWalk::finish(WalkClock::time_point ended)
{
    // The default value means that the walk ended before its quit command, and then there is no
    // such step to record.
    if (quitAt_ != WalkClock::time_point()) record("quit (the command → the event loop ended)", quitAt_, {ended, true});
    // Keystrokes that overlap a heartbeat or its aftermath are left out, so that these figures
    // show typing alone. For a heartbeat from 1,000 to 1,030 ms, a keystroke due at 1,120 is
    // dropped and one due at 1,135 is kept. This has to wait until now because a heartbeat enters
    // the list only after its window, later than the keystrokes around it.
    for (const auto& keystroke : keystrokes_) {
        const bool inHeartbeat = std::any_of(figures_.heartbeats.begin(), figures_.heartbeats.end(), [&](const auto& heartbeat) {
            return keystroke.from < heartbeat.end + heartbeatAftermath && keystroke.to > heartbeat.start;
        });
        if (!inHeartbeat) figures_.keystrokes.push_back(probe_.longestStall(keystroke.from, keystroke.to));
    }
    figures_.peakResident = peakResidentBytes();
    figures_.writesUncounted = inMemoryFileSystem(model_.directory());
    // With an error code, a file that cannot be read does not throw here and lose the figures
    // gathered so far.
    std::error_code error;
    if (syncs_)
        finishMember();
    else
        figures_.fileSize = std::filesystem::file_size(model_.directory() / "learning.json", error);
    for (const auto& message : messages_) std::printf("message shown on the way: %s\n", message.c_str());
    return figures_;
}

// The state at the moment of the call, in one line: a sheet left open, a greyed screen or a busy
// account explains why a condition did not come true.
std::string StudentWalk::shown() const
{
    const QWidget* open = sheet();
    const auto& cloud = model_.cloud();
    return "screen " + screen().toStdString() + (root_.currentWidget()->isEnabled() ? "" : " (greyed)") + ", sheet "
           + (open ? open->objectName().toStdString() : std::string("none")) + ", message \"" + model_.message().value_or("")
           + "\", account " + (cloud.cloudBusy() ? "busy" : "idle") + " \"" + cloud.cloudStatus() + "\"";
}

// No input leads here, so the step is timed from the start of the launch, not from the start of
// this wait.
StudentWalk::Shown StudentWalk::loginScreen()
{
    const auto login = driver_.waitShown(
        "launch: the login screen", [this] { return screen() == QLatin1String("root.login") && usable("cloud.useLocal"); },
        [this] { return root_.currentWidget(); }, launchLimit);
    record("launch: exec → login screen", started_, login);
    return login;
}

// Both clicks are due at the very moment the screen before was shown, without the usual pause. The
// profile step also asks for usable records, so reading them falls into its time.
StudentWalk::Shown StudentWalk::launch()
{
    const auto login = loginScreen();

    const auto profile = driver_.act(
        "launch: local records → profile choice", login.at, clicking("launch", "cloud.useLocal"),
        [this] { return sheetShown("profile") && model_.recordsUsable() && usable("profile.use"); }, [this] { return sheet(); },
        launchLimit);
    record("launch: local records → profile choice", login.at, profile);

    const auto dashboard = driver_.act(
        "launch: the profile → dashboard", profile.at, clicking("launch", "profile.use"),
        [this] { return onDashboard() && usable("dashboard.chapter"); }, [this] { return root_.currentWidget(); }, launchLimit);
    record("launch: the profile → dashboard", profile.at, dashboard);
    return dashboard;
}

StudentWalk::Shown StudentWalk::dashboardClick(Shown dashboard)
{
    // At once: a student clicks as soon as the dashboard is there. A chapter of the practice scope,
    // off and on again.
    const auto chapters = [this] { return model_.selection().selected().size(); };
    // The first click must change this count and the second must bring it back, whatever number of
    // chapters was selected at the start.
    const auto before = chapters();
    // Looked up anew at each call, so that a row rebuilt after the click is found as well.
    const auto row = [this] { return driver_.find<QAbstractButton>("dashboard.chapter"); };
    const std::string step = "dashboard: first click (a chapter off)";
    // Scrolled into view with the wheel as the dashboard appears: a row outside the viewport is never painted.
    driver_.need<QScrollArea>(step, "dashboard.scroll").ensureWidgetVisible(&driver_.need(step, "dashboard.chapter"));
    // Both the model and the row must have changed: with 12 chapters selected before, a count of
    // 11 does not suffice while the row is still drawn as checked.
    const auto off = driver_.act(
        step, dashboard.at, clicking(step, "dashboard.chapter"),
        [&] { return chapters() != before && row() && !row()->isChecked(); }, row, stepLimit);
    record(step, dashboard.at, off);
    // In seconds from the launch to the result of the first click, not to the first sight of the
    // dashboard.
    figures_.dashboardUsable = std::chrono::duration<double>(off.at - started_).count();

    const std::string again = "dashboard: the chapter on again";
    const auto on = driver_.act(
        again, after(off), clicking(again, "dashboard.chapter"),
        [&] { return chapters() == before && row() && row()->isChecked(); }, row, stepLimit);
    record(again, after(off), on);
    return on;
}

// Opens the sheet on the daily report, turns to the weekly one and closes it. The header tells
// whose report is drawn, because the sheet's name is the same for both.
StudentWalk::Shown StudentWalk::reports(Shown before)
{
    const auto dashboard = [this] { return root_.currentWidget(); };
    const auto sheetTarget = [this] { return sheet(); };
    // A report of the period is shown, not only the sheet: the report is made and drawn on later turns.
    const auto reportShown = [this](const QString& period) {
        const auto* header = driver_.find<QLabel>("reports.header");
        return sheetShown("reports") && header && header->isVisible() && header->text().startsWith(period + " · ");
    };
    const auto open = driver_.act(
        "reports: open", after(before), clicking("reports: open", "overview.reports"),
        [&] { return reportShown(QStringLiteral("日报")); }, sheetTarget, stepLimit);
    figures_.reportsOpen = record("reports: open", after(before), open).time;

    // The checked tab alone could be ahead of its report, so the header must have changed to the
    // week as well.
    const auto weekChosen = [&] {
        const auto* week = driver_.find<QAbstractButton>("reports.week");
        return reportShown(QStringLiteral("周报")) && week && week->isChecked();
    };
    const auto week = driver_.act("reports: week tab", after(open), clicking("reports: week tab", "reports.week"), weekChosen,
                                  sheetTarget, stepLimit);
    figures_.reportsWeek = record("reports: week tab", after(open), week).time;

    const auto closed = driver_.act(
        "reports: close", after(week), clicking("reports: close", "reports.close"), [this] { return onDashboard(); }, dashboard,
        stepLimit);
    figures_.reportsClose = record("reports: close", after(week), closed).time;
    return closed;
}

// Opening lasts until the trend, or the note that there is none, is visible. Closing lasts until
// the dashboard takes input again.
StudentWalk::Shown StudentWalk::courseDetail(Shown before)
{
    const auto open = driver_.act(
        "course detail: open", after(before), clicking("course detail: open", "overview.course"),
        [this] { return sheetShown("detail") && trendShown(); }, [this] { return sheet(); }, stepLimit);
    figures_.detailOpen = record("course detail: open", after(before), open).time;

    const auto closed = driver_.act(
        "course detail: close", after(open), clicking("course detail: close", "detail.close"), [this] { return onDashboard(); },
        [this] { return root_.currentWidget(); }, stepLimit);
    figures_.detailClose = record("course detail: close", after(open), closed).time;
    return closed;
}

// Runs one practice from the start button to the dashboard behind the password sheet. `meanwhile`
// is called after the last answer, with the practice still open, and gets the moment the practice
// was started.
StudentWalk::Shown StudentWalk::practice(const std::string& source, Shown before,
                                         const std::function<void(WalkClock::time_point)>& meanwhile)
{
    const auto practiceScreen = [this] { return root_.currentWidget(); };
    const std::string step = "practice (" + source + "): start → first question";
    const auto startedAt = after(before);
    // Waited for here and not left to act(), so that the byte count is read right before the click
    // and writes during the pause stay out of it.
    driver_.waitUntil(startedAt);
    const auto bytesBefore = bytesWritten();
    auto shown = driver_.act(
        step, startedAt, clicking(step, "start.start"), [this] { return questionShown(); }, practiceScreen, stepLimit);
    figures_.practices.push_back({source, record(step, startedAt, shown).time, {}, startedAt, {}, 0});

    // Each answer writes into the practice just added through a reference to the last element, so
    // no other practice may be added before the loop is done.
    for (int i = 1; i <= pace_.answers; ++i)
        shown = answer("practice (" + source + "): answer " + std::to_string(i), shown, figures_.practices.back());
    meanwhile(startedAt);

    const std::string end = "practice (" + source + "): end → password sheet";
    // From now and not from the last question shown, since `meanwhile` may have taken many seconds
    // since then.
    const auto endAt = WalkClock::now() + pace_.pause;
    const auto gate = driver_.act(
        end, endAt, clicking(end, "practice.end"), [this] { return sheetShown("gate") && usable("gate.password"); },
        [this] { return sheet(); }, stepLimit);
    // The time span ends with the click, while the bytes run until the password sheet is shown and
    // so include what ending the practice writes by then.
    figures_.practices.back().to = endAt;
    figures_.practices.back().bytes = bytesWritten() - bytesBefore;
    record(end, endAt, gate);
    return enterPassword(
        "practice (" + source + "): password → dashboard", gate, [this] { return onDashboard(); },
        [this] { return root_.currentWidget(); });
}

// Fills the answering time according to the kind of question, submits, and goes on to the next
// question. Written and numeric answers are typed from now until the submission is due; without
// either field an option is clicked one pause before it.
StudentWalk::Shown StudentWalk::answer(const std::string& step, Shown question, WalkFigures::Practice& practice)
{
    auto submitAt = question.at + pace_.answering;
    if (driver_.find("question.writtenAnswer"))
        type(step, "question.writtenAnswer", writtenAnswer, submitAt);
    else if (driver_.find("question.numericAnswer"))
        type(step, "question.numericAnswer", "12", submitAt);
    else {
        driver_.waitUntil(submitAt - pace_.pause);
        ScreenDriver::click(driver_.need(step, "question.option"));
    }
    // A heartbeat just before: its writes are counted on their own first (the student reads on).
    if (!figures_.heartbeats.empty()) submitAt = std::max(submitAt, figures_.heartbeats.back().start + heartbeatWindow);
    // A heartbeat whose window is still open is not in the list yet, so its start is taken from
    // the member. With a start at 9.5 s and a submission due at 10 s, the click moves to 11.5 s.
    // Without this the answer's writes would be counted as the heartbeat's too.
    if (heartbeatStart_ > question.at) submitAt = std::max(submitAt, heartbeatStart_ + heartbeatWindow);
    driver_.waitUntil(submitAt);

    // Read after the wait, so that the writes of a heartbeat before the submission are not charged
    // to this answer.
    const auto bytesBefore = bytesWritten();
    const auto feedback = driver_.act(
        step + ": submit → feedback", submitAt, clicking(step, "question.submit"),
        [this] { return model_.practice().submitted() && !model_.busy() && usable("question.markingStatus"); },
        [this] { return driver_.find("question.markingStatus"); }, stepLimit);
    const auto submitted = record(step + ": submit → feedback", submitAt, feedback);

    const auto nextAt = after(feedback);
    // The same button submits the answer and then leads on, so the condition has to tell the new
    // question from the one just marked.
    const auto next = driver_.act(
        step + ": next → question", nextAt, clicking(step, "question.submit"), [this] { return questionShown(); },
        [this] { return driver_.find("question.prompt"); }, stepLimit);
    const auto nextTime = record(step + ": next → question", nextAt, next).time;
    // The span and its bytes reach from the planned submission to the next question on screen,
    // with the pause for reading the feedback in between.
    practice.answers.push_back({submitted.time, nextTime, submitted.stall, submitAt, next.at, bytesWritten() - bytesBefore});
    return next;
}

// Sends one character at each keystroke interval and stops before one that would fall after
// `until`, so a long text is cut short. With 200 ms a keystroke and 500 ms left, two characters
// are typed.
void StudentWalk::type(const std::string& step, const char* field, const std::string& text, WalkClock::time_point until)
{
    auto at = WalkClock::now();
    for (const char character : text) {
        if (at + pace_.keystroke > until) break;
        at += pace_.keystroke;
        driver_.waitUntil(at);
        // The field is looked up for every character, because the event loop ran in between and
        // the screen may have changed.
        ScreenDriver::key(driver_.need(step, field), character);
        // The span begins when the key was due, not when it was sent, so a main thread that was
        // busy at that moment shows up in it.
        keystrokes_.push_back({at, WalkClock::now() + keystrokeFrame});
    }
}

// Keeps typing in slices of a second until `enough` holds, without submitting. A question with
// neither text field is just waited on. `enough` and the deadline are looked at between slices, so
// the end can come about a second late.
void StudentWalk::keepAnswering(const std::string& step, const std::function<bool()>& enough, WalkClock::duration limit,
                                const std::string& missing)
{
    const auto deadline = WalkClock::now() + limit;
    while (!enough()) {
        if (WalkClock::now() > deadline) throw WalkFailure(step, missing);
        const auto until = WalkClock::now() + 1s;
        if (driver_.find("question.writtenAnswer"))
            type(step, "question.writtenAnswer", " and so on", until);
        else if (driver_.find("question.numericAnswer"))
            type(step, "question.numericAnswer", "3", until);
        driver_.waitUntil(until);
    }
}

// A heartbeat counts once it is in the list, that is after its window is over, so the practice
// does not end in the middle of one. The limit grows with the count: two heartbeats may take 32 s.
void StudentWalk::liveThroughHeartbeats(const std::string& step, int count, WalkClock::time_point since)
{
    const auto lived = [&] {
        return std::count_if(figures_.heartbeats.begin(), figures_.heartbeats.end(),
                             [&](const auto& heartbeat) { return heartbeat.start >= since; });
    };
    keepAnswering(
        step, [&] { return lived() >= count; }, std::chrono::seconds(16 * count),
        "fewer than " + std::to_string(count) + " heartbeats");
}

// The characters go in at once, and the confirming click follows a pause after the sheet was
// shown. `then` and `target` say what the password opens, since the same sheet guards both the
// settings and the end of a practice.
StudentWalk::Shown StudentWalk::enterPassword(const std::string& step, Shown gate, ScreenDriver::Condition then,
                                              ScreenDriver::Target target)
{
    auto& field = driver_.need(step, "gate.password");
    for (const char character : std::string(administratorPassword)) ScreenDriver::key(field, character);
    const auto confirmAt = after(gate);
    const auto done = driver_.act(step, confirmAt, clicking(step, "gate.confirm"), std::move(then), std::move(target), stepLimit);
    record(step, confirmAt, done);
    return done;
}

// Goes through the settings because the second practice needs the other question source. The
// choice must show in the model while the sheet is still open; closing the sheet afterwards is a
// step of its own.
StudentWalk::Shown StudentWalk::useDemoQuestions(Shown before)
{
    const std::string step = "settings: open → password sheet";
    const auto gate = driver_.act(
        step, after(before), clicking(step, "dashboard.settings"),
        [this] { return sheetShown("gate") && usable("gate.password"); }, [this] { return sheet(); }, stepLimit);
    record(step, after(before), gate);
    const auto settings = enterPassword(
        "settings: password → settings", gate, [this] { return sheetShown("settings"); }, [this] { return sheet(); });

    const std::string demo = "settings: the demo questions";
    const auto chosen = driver_.act(
        demo, after(settings), clicking(demo, "settings.resetDemo"), [this] { return !model_.selection().usingCambridge(); },
        [this] { return sheet(); }, stepLimit);
    record(demo, after(settings), chosen);

    const std::string close = "settings: close";
    const auto closed = driver_.act(
        close, after(chosen), clicking(close, "settings.cancel"), [this] { return onDashboard(); },
        [this] { return root_.currentWidget(); }, stepLimit);
    record(close, after(chosen), closed);
    return closed;
}

// Must come before the heartbeat's work, and heartbeatDone() after it: the pair brackets the tick.
// The start is also what answer() looks at to put off a submission.
void StudentWalk::heartbeatStarting()
{
    heartbeatStart_ = WalkClock::now();
    heartbeatBytes_ = bytesWritten();
}

void StudentWalk::heartbeatDone()
{
    const auto end = WalkClock::now();
    // Copied because the timer below fires later, when another heartbeat may have replaced the
    // members.
    const auto start = heartbeatStart_;
    const auto bytes = heartbeatBytes_;
    // The stall and the writes once the window is over (a save handed to another thread included).
    const auto rest
        = std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(start + heartbeatWindow - end));
    // A tick that took 300 ms leaves 1,700 ms to wait; one longer than the window leaves none. The
    // window is the timer's context, so nothing is recorded once it has been destroyed.
    QTimer::singleShot(rest, Qt::PreciseTimer, &window_, [this, start, end, bytes] {
        figures_.heartbeats.push_back({start, end, probe_.longestStall(start, end + heartbeatAftermath), bytesWritten() - bytes});
    });
}

} // namespace benchfixture
