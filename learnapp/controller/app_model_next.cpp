// The next question after a submitted answer. The fetch runs off the main thread; its result is
// used only while the session it was asked for is still the one on screen.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/ai/ai_question_provider.hpp"
#include "learnkit/support/cancellation.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::next()
{
    if (!active() || !practice_->submitted() || busy() || interrupted()) return;
    work_ = BackgroundWork::nextQuestion;
    enterPhase(StudyPhase::waiting);
    practice_->renewGeneration();
    auto shownID = practice_->question() ? std::optional(practice_->question()->id) : std::nullopt;
    // The AI source chooses its next point from the student's evidence as it stands now.
    if (const auto ai = std::dynamic_pointer_cast<AIQuestionProvider>(selection_->provider()))
        ai->updateEvidence(practiceEvidence());
    fetchQuestion(std::move(shownID), voidedQuestionIDs(), [this, token = practice_->generation()](TaskResult<Question> fetched) {
        showFetchedQuestion(token, std::move(fetched));
    });
    publish();
}

void AppModel::showFetchedQuestion(const Uuid& token, TaskResult<Question> fetched)
{
    try {
        auto fresh = fetched.get();
        if (active() && !interrupted() && practice_->generation() == token) {
            // The copy for the rollback is taken now, after the wait, not before it.
            records_->change([&](RecordsEdit& records) {
                archiveQuestion(fresh);
                if (const auto index = currentSessionIndex())
                    records.sessions[*index].practiceCheckpoint = PracticeCheckpoint::unanswered(fresh);
            });
            practice_->showQuestion(std::move(fresh));
            practice_->markShown(clock->now());
            enterPhase(practice_->focusWarning() ? StudyPhase::paused : StudyPhase::answering);
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // Shown even when the session has moved on: the student asked for this question.
        message = e.what();
    }
    work_.reset();
    if (active() && !interrupted() && practice_->phase() == StudyPhase::waiting) enterPhase(StudyPhase::reviewing);
    publish();
}

} // namespace learnapp
