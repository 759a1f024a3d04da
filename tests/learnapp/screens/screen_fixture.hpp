#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/fake_lock_port.hpp"
#include "support/held_grading.hpp"
#include "support/qt_wait.hpp"
#include "support/settled_screens.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The widget of that name the student would see: a hidden screen may hold a stale copy of it (a
// mock paper keeps its own practice screen), so one shown as far as the screen decides comes first.
template <class W = QWidget>
W* named(const QWidget& root, const char* name)
{
    const auto found = root.findChildren<W*>(QString::fromUtf8(name));
    for (W* widget : found)
        if (widget->isVisibleTo(root.window())) return widget;
    return found.isEmpty() ? nullptr : found.front();
}

template <class W = QWidget>
W* find(const QWidget& root, const char* name)
{
    auto* widget = named<W>(root, name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

template <class W = QWidget>
std::vector<W*> all(const QWidget& root, const char* name)
{
    const auto found = root.findChildren<W*>(QString::fromUtf8(name));
    return {found.begin(), found.end()};
}

inline QString text(const QWidget& root, const char* name)
{
    if (auto* label = named<QLabel>(root, name)) return label->text();
    if (auto* button = named<QAbstractButton>(root, name)) return button->text();
    ADD_FAILURE() << "no text widget " << name;
    return {};
}

// Shown as far as the screen decides (its window may never be on screen).
inline bool shown(const QWidget& root, const char* name)
{
    auto* widget = named(root, name);
    return widget && widget->isVisibleTo(root.window());
}

inline bool enabled(const QWidget& root, const char* name) { return find(root, name)->isEnabled(); }

inline void click(const QWidget& root, const char* name)
{
    auto* button = find<QAbstractButton>(root, name);
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
    settle();
}

// A long operation as a test begins and ends it.
struct LongOperation {
    const char* name;
    std::function<void()> begin, end;
};

// A controller on a temporary folder, for a screen built over it.
class ScreenTest : public testing::Test {
protected:
    using AppModel = learnapp::AppModel;

    // The controller's operations, with the screens redrawn after each.
    void saveStrictMode(bool strict)
    {
        testsupport::saveStrictMode(*model, strict);
        settle();
    }
    void saveGradeStyle(learnkit::GradeStyle style)
    {
        testsupport::saveGradeStyle(*model, style);
        settle();
    }
    void setBankEndpoint(const std::string& address)
    {
        model->settings().setBankEndpoint(address);
        settle();
    }
    void showMessage(const std::string& text)
    {
        model->navigation().showMessage(text);
        settle();
    }
    void dismissMessage()
    {
        model->navigation().dismissMessage();
        settle();
    }

    void present(AppModel::Sheet sheet)
    {
        model->navigation().present(sheet);
        settle();
    }
    void dismiss(AppModel::Sheet sheet)
    {
        model->navigation().dismiss(sheet);
        settle();
    }

    ScreenTest() = default;
    // The controller asks only `provider` for questions.
    explicit ScreenTest(std::shared_ptr<learnkit::QuestionProvider> provider)
        : model((bed.provider = std::move(provider), bed.launch()))
    {
    }

    // A new controller whose AI operations all go to `engine`; without one, to the real engine of
    // the settings (a model service on this machine).
    void relaunch(std::shared_ptr<learnkit::StudyAIEngine> engine)
    {
        auto environment = bed.environment();
        environment.aiEngine = std::move(engine);
        model.reset(); // first: the instance lock goes with it
        model = std::make_unique<AppModel>(environment);
        settle();
    }

    // AI work held by the test bed's engine until the end.
    LongOperation aiOperation(const char* name, AIWork work)
    {
        return {name,
                [this, work] {
                    startAIWork(*model, work);
                    settle();
                },
                [this, work] {
                    endAIWork(*model, work, *bed.engine);
                    settle();
                }};
    }
    // A bank fetch held by a silent server, AI calibration and an AI connection test.
    std::vector<LongOperation> longOperations()
    {
        auto server = std::make_shared<std::optional<SilentServer>>();
        return {
            {"bank fetch",
             [this, server] {
                 server->emplace();
                 holdBankFetch(*model, **server);
                 settle();
             },
             [this, server] {
                 server->reset(); // the fetch fails
                 EXPECT_TRUE(waitUntil([&] { return !model->session().busy(); }, 20000));
                 model->navigation().dismissMessage();
                 settle();
             }},
            aiOperation("calibrating", AIWork::calibrating),
            aiOperation("AI test", AIWork::testing),
        };
    }

    // The password sheet for `gate`, opened by the gate itself (also during a session).
    void openGate(AppModel::Gate gate)
    {
        model->gateController().open(gate);
        settle();
    }
    // A password check of the open sheet that stays under way until endCheck().
    void beginCheck(const std::string& password)
    {
        *bed.checksHeld = true;
        model->gateController().authenticate(password);
        settle();
    }
    void endCheck()
    {
        *bed.checksHeld = false;
        EXPECT_TRUE(waitUntil([&] { return !model->gateController().verifying(); }, 20000));
        settle();
    }
    // Checks are paused for `seconds`, as after five wrong passwords.
    void pauseChecks(double seconds) { bed.settings->setNumber("authLockedUntil", bed.clock->date.unixSeconds() + seconds); }

    // From now on the controller talks to the scripted lock-down controller.
    void useLock()
    {
        lock.attach(model->sessionGuard());
        model->setLock(&lock);
    }

    // A start under way: its record is written and it waits for the locked assessment to begin
    // (lock.reportBegan() or lock.reportFailedToBegin()).
    void startAwaitingLock()
    {
        useLock();
        testsupport::saveStrictMode(*model, true);
        model->sessionFlow().start();
        ASSERT_TRUE(waitUntil([&] { return model->practice().sessionID().has_value(); }));
        settle();
    }

    // Puts a running session with this question on screen, started `secondsAgo` before now.
    learnkit::Uuid openSession(const learnkit::Question& question, double secondsAgo = 0)
    {
        learnkit::SessionRecord record;
        record.id = learnkit::Uuid::random();
        record.startedAt = bed.clock->date - secondsAgo;
        record.chapterIDs.assign(model->selection().selected().begin(), model->selection().selected().end());
        record.mode = "focus";
        auto store = model->records().store();
        store.sessions.push_back(record);
        model->records().load(store);
        model->practice().open(record.id, question);
        model->sessionGuard().didLock();
        settle();
        return record.id;
    }

    // Records an answer of the running session as submit() leaves it.
    learnkit::Attempt answer(learnkit::Attempt attempt)
    {
        auto store = model->records().store();
        store.attempts.push_back(attempt);
        model->records().load(store);
        model->practice().markSubmitted(attempt.id);
        settle();
        return attempt;
    }

    AppModelTestBed bed;
    FakeLockPort lock;
    std::unique_ptr<AppModel> model = bed.launch();
};

} // namespace testsupport
