#pragma once

#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/practice_checkpoint.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/uuid.hpp"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace learnapp {

// What the practice screen shows of the running session: its record, the question, the answer being
// written and whether it was handed in, the focus warning, and the study phase whose time is being
// counted. The answer being written has its own signal, so a keystroke redraws only the answer.
class PracticeSessionController final : public QObject {
    Q_OBJECT

public:
    // Receives every closed stretch of a study phase, to be kept with the records.
    using SpanSink = std::function<void(learnkit::StudyTimeSpan)>;

    // The phase in force at one moment, to be put back when a change of it has to be undone.
    struct PhaseMark {
        std::optional<learnkit::StudyPhase> phase;
        learnkit::Date startedAt;
        double uptime = 0;
        std::optional<std::string> questionID;
    };

    PracticeSessionController(learnkit::Date now, double uptime, SpanSink spans, QObject* parent = nullptr);

    const std::optional<learnkit::Uuid>& sessionID() const { return sessionID_; }
    const std::optional<learnkit::Question>& question() const { return question_; }
    const std::optional<std::int64_t>& choice() const { return choice_; }
    const std::string& writtenAnswer() const { return writtenAnswer_; }
    const std::optional<learnkit::json::Bytes>& drawingPNG() const { return drawingPNG_; }
    bool submitted() const { return submitted_; }
    // The attempt the submission of the question on screen created.
    const std::optional<learnkit::Uuid>& currentAttemptID() const { return currentAttemptID_; }
    const std::optional<learnkit::Date>& questionShownAt() const { return questionShownAt_; }
    // Why the window is not in front, while it is not.
    const std::optional<std::string>& focusWarning() const { return focusWarning_; }
    const std::optional<learnkit::StudyPhase>& phase() const { return phase_.phase; }
    learnkit::Date phaseStartedAt() const { return phase_.startedAt; }
    double phaseUptime() const { return phase_.uptime; }
    const std::optional<std::string>& phaseQuestionID() const { return phase_.questionID; }
    // Drawn anew whenever work under way must no longer apply when it comes back.
    const learnkit::Uuid& generation() const { return generation_; }
    // The answer on screen can be handed in.
    bool canSubmit() const;
    // The answer as a mock exam keeps it.
    learnkit::ExamAnswer answer() const;

    // The student's answer; announced by draftChanged() only.
    void setAnswerText(const std::string& text);
    void setChoice(std::int64_t index);
    void setDrawing(std::optional<learnkit::json::Bytes> png);

    // The session's record `session`, with `first` on screen.
    void open(const learnkit::Uuid& session, std::optional<learnkit::Question> first);
    // A question with nothing answered yet.
    void showQuestion(std::optional<learnkit::Question> shown);
    // A question with an answer already given, not handed in (a mock exam's slot).
    void showAnswer(std::optional<learnkit::Question> shown, learnkit::ExamAnswer given);
    // No question on screen; the answer stays.
    void hideQuestion();
    // The screen as a checkpoint kept it.
    void restore(const learnkit::PracticeCheckpoint& checkpoint);
    // The answer on screen was handed in as `attemptID`.
    void markSubmitted(const learnkit::Uuid& attemptID);
    void markShown(std::optional<learnkit::Date> at);
    void warnFocus(std::optional<std::string> warning);
    const learnkit::Uuid& renewGeneration();
    // The session's record is no longer the one on screen.
    void forgetSession();
    // Nothing on screen: the session is over.
    void close();

    // Closes the running phase's stretch (kept when it lasted) and starts `next` at `at`.
    void setStudyPhase(std::optional<learnkit::StudyPhase> next, learnkit::Date at, double uptime);
    PhaseMark phaseMark() const { return phase_; }
    void restorePhase(PhaseMark mark);

Q_SIGNALS:
    void changed();
    // Only the answer being written changed.
    void draftChanged();

private:
    SpanSink spans_;

    std::optional<learnkit::Uuid> sessionID_;
    std::optional<learnkit::Question> question_;
    std::optional<std::int64_t> choice_;
    std::string writtenAnswer_;
    std::optional<learnkit::json::Bytes> drawingPNG_;
    bool submitted_ = false;
    std::optional<learnkit::Uuid> currentAttemptID_;
    std::optional<learnkit::Date> questionShownAt_;
    std::optional<std::string> focusWarning_;
    PhaseMark phase_;
    learnkit::Uuid generation_ = learnkit::Uuid::random();
};

} // namespace learnapp
