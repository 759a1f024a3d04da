#include "learnapp/controller/practice/practice_session_controller.hpp"

#include "learnkit/support/text.hpp"

namespace learnapp {

using namespace learnkit;

PracticeSessionController::PracticeSessionController(Date now, double uptime, SpanSink spans, QObject* parent)
    : QObject(parent), spans_(std::move(spans)), phase_{std::nullopt, now, uptime, std::nullopt}
{
}

bool PracticeSessionController::canSubmit() const
{
    if (question_ && question_->response) return !text::isBlank(writtenAnswer_) || drawingPNG_.has_value();
    return choice_.has_value();
}

ExamAnswer PracticeSessionController::answer() const { return ExamAnswer(writtenAnswer_, choice_, drawingPNG_); }

void PracticeSessionController::setAnswerText(const std::string& text)
{
    if (writtenAnswer_ == text) return;
    writtenAnswer_ = text;
    Q_EMIT draftChanged();
}

void PracticeSessionController::setChoice(std::int64_t index)
{
    if (choice_ == index) return;
    choice_ = index;
    Q_EMIT draftChanged();
}

void PracticeSessionController::setDrawing(std::optional<json::Bytes> png)
{
    if (drawingPNG_ == png) return;
    drawingPNG_ = std::move(png);
    Q_EMIT draftChanged();
}

void PracticeSessionController::open(const Uuid& session, std::optional<Question> first)
{
    sessionID_ = session;
    showQuestion(std::move(first));
}

void PracticeSessionController::showQuestion(std::optional<Question> shown)
{
    showAnswer(std::move(shown), ExamAnswer{});
    submitted_ = false;
    currentAttemptID_ = std::nullopt;
    Q_EMIT changed();
}

void PracticeSessionController::showAnswer(std::optional<Question> shown, ExamAnswer given)
{
    question_ = std::move(shown);
    choice_ = given.choice;
    writtenAnswer_ = std::move(given.text);
    drawingPNG_ = std::move(given.drawingPNG);
    Q_EMIT changed();
}

void PracticeSessionController::hideQuestion()
{
    question_ = std::nullopt;
    Q_EMIT changed();
}

void PracticeSessionController::restore(const PracticeCheckpoint& checkpoint)
{
    showAnswer(checkpoint.question, ExamAnswer(checkpoint.text, checkpoint.choice, checkpoint.drawingPNG));
    submitted_ = checkpoint.submitted;
    currentAttemptID_ = checkpoint.attemptID;
    Q_EMIT changed();
}

void PracticeSessionController::markSubmitted(const Uuid& attemptID)
{
    submitted_ = true;
    currentAttemptID_ = attemptID;
    Q_EMIT changed();
}

void PracticeSessionController::markShown(std::optional<Date> at)
{
    questionShownAt_ = at;
    Q_EMIT changed();
}

void PracticeSessionController::warnFocus(std::optional<std::string> warning)
{
    focusWarning_ = std::move(warning);
    Q_EMIT changed();
}

const Uuid& PracticeSessionController::renewGeneration()
{
    generation_ = Uuid::random();
    return generation_;
}

void PracticeSessionController::forgetSession()
{
    sessionID_ = std::nullopt;
    Q_EMIT changed();
}

void PracticeSessionController::close()
{
    questionShownAt_ = std::nullopt;
    focusWarning_ = std::nullopt;
    choice_ = std::nullopt;
    writtenAnswer_.clear();
    drawingPNG_ = std::nullopt;
    submitted_ = false;
    // A question fetch still under way drops its result.
    renewGeneration();
    sessionID_ = std::nullopt;
    currentAttemptID_ = std::nullopt;
    Q_EMIT changed();
}

void PracticeSessionController::setStudyPhase(std::optional<StudyPhase> next, Date at, double uptime)
{
    if (phase_.phase && sessionID_) {
        const double seconds = uptime - phase_.uptime;
        if (seconds > 0) spans_(StudyTimeSpan(*sessionID_, phase_.questionID, *phase_.phase, phase_.startedAt, at, seconds));
    }
    phase_ = {next, at, uptime, question_ ? std::optional<std::string>(question_->id) : std::nullopt};
    Q_EMIT changed();
}

void PracticeSessionController::restorePhase(PhaseMark mark)
{
    phase_ = std::move(mark);
    Q_EMIT changed();
}

} // namespace learnapp
