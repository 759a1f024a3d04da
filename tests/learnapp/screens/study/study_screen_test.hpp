#pragma once

#include "../screen_fixture.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/mock_session.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"

#include <QAbstractButton>
#include <QLabel>

#include <memory>
#include <optional>
#include <string>

namespace testsupport {

// A controller whose AI service is on and writes papers as the test scripts them.
class StudyScreenTest : public ScreenTest {
protected:
    StudyScreenTest()
    {
        auto environment = bed.environment();
        environment.aiEngine = engine;
        model.reset(); // the folder's instance lock goes with it
        model = std::make_unique<learnapp::AppModel>(environment);
        useAI(true);
    }

    void useAI(bool enabled)
    {
        auto configuration = model->ai().configuration();
        configuration.enabled = enabled;
        model->ai().useConfiguration(configuration);
        settle();
    }

    learnkit::StudentProfile student() const { return model->students().student(); }

    // Waits until the paper preparation that was started has come back.
    bool preparationEnded()
    {
        const bool ended = waitUntil([&] { return !model->papers().preparing(); }, 20000);
        settle();
        return ended;
    }

    // A mock of `paper` the current student handed in at `at`; every slot answered in writing and
    // awarded `fraction` of its marks, or still waiting for marking without one.
    void handIn(const learnkit::ExamPaper& paper, learnkit::Date at, std::optional<double> fraction)
    {
        learnkit::SessionRecord record;
        record.id = learnkit::Uuid::random();
        record.startedAt = at - 600;
        record.endedAt = at;
        record.mode = "focus";
        record.studentID = student().id;
        learnkit::MockSession mock(paper, at - 600);
        mock.completedAt = at;
        record.mock = mock;
        std::vector<learnkit::Attempt> attempts;
        for (const auto& [slot, question] : paper.questions) {
            learnkit::Attempt attempt;
            attempt.id = learnkit::Uuid::random();
            attempt.sessionID = record.id;
            attempt.questionID = question.id;
            attempt.chapterID = question.chapterID;
            attempt.points = question.points;
            attempt.date = at - 60;
            attempt.responseText = "An answer.";
            if (fraction) attempt.earnedPoints = question.points * *fraction;
            attempts.push_back(attempt);
        }
        model->records().change([&](learnapp::RecordsEdit& s) {
            s.sessions.push_back(record);
            for (auto& a : attempts) s.attempts.push_back(a);
        });
        settle();
    }

    std::shared_ptr<ScriptedPaperEngine> engine = std::make_shared<ScriptedPaperEngine>();
};

} // namespace testsupport
