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
    if (!active() || !submitted() || busy() || interrupted()) return;
    work_ = BackgroundWork::nextQuestion;
    enterPhase(StudyPhase::waiting);
    generation = Uuid::random();
    auto shownID = question() ? std::optional(question()->id) : std::nullopt;
    // The AI source chooses its next point from the student's evidence as it stands now.
    if (const auto ai = std::dynamic_pointer_cast<AIQuestionProvider>(currentProvider)) ai->updateEvidence(practiceEvidence());
    fetchQuestion(std::move(shownID), voidedQuestionIDs(), [this, token = generation()](TaskResult<Question> fetched) {
        showFetchedQuestion(token, std::move(fetched));
    });
    publish();
}

void AppModel::showFetchedQuestion(const Uuid& token, TaskResult<Question> fetched)
{
    try {
        auto fresh = fetched.get();
        if (active() && !interrupted() && generation() == token) {
            // The copy for the rollback is taken now, after the wait, not before it.
            records_->change([&](RecordsEdit& records) {
                archiveQuestion(fresh);
                if (const auto index = currentSessionIndex())
                    records.sessions[*index].practiceCheckpoint = PracticeCheckpoint::unanswered(fresh);
            });
            showQuestion(std::move(fresh));
            questionShownAt = clock->now();
            enterPhase(focusWarning() ? StudyPhase::paused : StudyPhase::answering);
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // Shown even when the session has moved on: the student asked for this question.
        message = e.what();
    }
    work_.reset();
    if (active() && !interrupted() && phase() == StudyPhase::waiting) enterPhase(StudyPhase::reviewing);
    publish();
}

} // namespace learnapp
