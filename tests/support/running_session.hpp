#pragma once

#include "learnapp/controller/session/session_guard.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/fake_lock_port.hpp"
#include "support/qt_wait.hpp"
#include "support/question_fixtures.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// A mock exam of the first 0580 Extended paper; handed in when `completedAt` is given.
inline learnkit::MockSession mockExam(std::optional<learnkit::Date> completedAt = std::nullopt)
{
    learnkit::ExamPaper paper;
    paper.blueprint = learnkit::ExamBlueprints::papers("0580", learnkit::CourseTier::extended).at(0);
    learnkit::MockSession mock(paper, learnkit::Date(0));
    mock.completedAt = completedAt;
    return mock;
}

// A controller in a locked practice session (demo chapters, the answering phase running) with a
// scripted lock-down controller.
struct RunningSession {
    AppModelTestBed bed;
    FakeLockPort lock;
    std::unique_ptr<learnapp::AppModel> model;
    learnkit::SessionRecord record;

    explicit RunningSession(std::optional<learnkit::MockSession> mock = std::nullopt,
                            std::optional<learnkit::Question> shown = choiceQuestion("q1", "math-algebra"))
    {
        bed.curriculumEnabled = false;
        model = bed.launch();
        lock.attach(model->sessionGuard());
        model->setLock(&lock);
        record = learnkit::SessionRecord({"math-algebra"}, "内置演示题库", "focus", bed.bootIdentifier);
        record.startedAt = bed.clock->date;
        record.studentID = model->views().student().id;
        record.mock = std::move(mock);
        AppModelTestBed::enterSession(*model, record, std::move(shown));
        model->practice().setStudyPhase(learnkit::StudyPhase::answering, bed.clock->date, bed.clock->awake);
    }

    void pass(double seconds) const { bed.pass(seconds); }

    const learnkit::SessionRecord& stored() const
    {
        const auto& sessions = model->records().store().sessions;
        return *std::find_if(sessions.rbegin(), sessions.rend(),
                             [&](const learnkit::SessionRecord& s) { return s.id == record.id; });
    }

    std::vector<learnkit::AuditEvent> events(learnkit::AuditKind kind) const
    {
        std::vector<learnkit::AuditEvent> found;
        for (const auto& event : model->records().store().auditEvents)
            if (event.kind == kind) found.push_back(event);
        return found;
    }
};

// A controller launched on records an earlier run left with sessions open: `earlier`, then
// `reopened`, the last one, which recovery locks again and resumes without a password.
struct ReopenedSession {
    AppModelTestBed bed;
    FakeLockPort lock;
    std::unique_ptr<learnapp::AppModel> model;
    learnkit::SessionRecord reopened{{"math-algebra"}, "内置演示题库", "focus", std::nullopt};

    explicit ReopenedSession(std::vector<learnkit::SessionRecord> earlier,
                             std::optional<learnkit::MockSession> mock = std::nullopt)
    {
        bed.curriculumEnabled = false;
        learnkit::LearningStore store;
        store.bootstrapInsights();
        reopened.bootSessionID = bed.bootIdentifier;
        reopened.startedAt = bed.clock->date;
        reopened.studentID = store.students[0].id;
        reopened.mock = std::move(mock);
        if (!reopened.mock)
            reopened.practiceCheckpoint = learnkit::PracticeCheckpoint::unanswered(choiceQuestion("q1", "math-algebra"));
        store.sessions = std::move(earlier);
        store.sessions.push_back(reopened);
        bed.writeRecords(store);
        model = bed.launch();
        lock.attach(model->sessionGuard());
        model->setLock(&lock);
        model->recoverIfNeeded();
    }

    // Waits until the resume has locked the session again.
    bool resumed() const
    {
        return waitUntil([&] { return model->session().running() && !model->session().interrupted(); });
    }

    std::vector<learnkit::AuditEvent> events(learnkit::AuditKind kind) const
    {
        std::vector<learnkit::AuditEvent> found;
        for (const auto& event : model->records().store().auditEvents)
            if (event.kind == kind) found.push_back(event);
        return found;
    }
};

} // namespace testsupport
