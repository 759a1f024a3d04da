#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/fake_lock_port.hpp"
#include "support/qt_wait.hpp"
#include "support/question_fixtures.hpp"
#include "support/scripted_provider.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A controller on the demo chapters with a hand-answered question source and a scripted lock.
struct PracticeFixture {
    AppModelTestBed bed;
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    FakeLockPort lock;
    std::unique_ptr<learnapp::AppModel> model;

    PracticeFixture() : PracticeFixture([](AppModelTestBed&) {}) {}

    // Launches on what the test prepared in `bed` (records, settings), with the lock in place.
    template <class Prepare>
    explicit PracticeFixture(Prepare prepare)
    {
        bed.provider = provider;
        prepare(bed);
        model = bed.launch();
        lock.attach(model->sessionGuard());
        model->setLock(&lock);
    }

    learnapp::AppModel& operator*() { return *model; }
    learnapp::AppModel* operator->() { return model.get(); }

    // Starts with `first` as the first question and waits until the start has settled.
    bool startWith(const learnkit::Question& first)
    {
        provider->answer(first);
        model->sessionFlow().start();
        return waitUntil([&] { return !model->sessionFlow().startPending(); });
    }

    // A mock exam whose record its start has written, waiting for the lock to report.
    learnkit::Uuid beginMock(const learnkit::ExamPaper& paper)
    {
        learnkit::SessionRecord record({paper.questions.begin()->second.chapterID}, "模拟考试 · " + paper.blueprint.id, "focus",
                                       bed.bootIdentifier);
        record.startedAt = bed.clock->date;
        record.mock = learnkit::MockSession(paper, bed.clock->date);
        model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
        model->practice().open(record.id, model->practice().question());
        return record.id;
    }

    // The text the records file refuses writes with (after bed.breakWrites).
    std::string writeError() const
    {
        try {
            model->records().saveWhole();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    // The records as text, to compare whole stores.
    std::string recordsText() const { return learnkit::writeLearningStore(model->records().store()); }

    const learnkit::SessionRecord& record() const { return model->records().store().sessions.back(); }

    std::vector<learnkit::AuditKind> auditKinds() const
    {
        std::vector<learnkit::AuditKind> kinds;
        for (const auto& event : model->records().store().auditEvents) kinds.push_back(event.kind);
        return kinds;
    }
    const learnkit::AuditEvent& lastEvent() const { return model->records().store().auditEvents.back(); }
    std::size_t eventsOf(learnkit::AuditKind kind) const
    {
        const auto& events = model->records().store().auditEvents;
        return std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.kind == kind; });
    }
};

// Demo-chapter questions of each kind.
inline learnkit::Question demoChoice(std::string id = "q1") { return choiceQuestion(std::move(id), "math-algebra"); }

inline learnkit::Question demoWritten(std::string id = "w1")
{
    auto question = demoChoice(std::move(id));
    question.options.clear();
    question.correctIndex = -1;
    question.response = writtenResponse();
    return question;
}

} // namespace testsupport
