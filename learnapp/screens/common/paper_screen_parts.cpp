/*
 * Gives the paper screens one shared way to start the prepared mock and one shared set of change
 * signals to redraw on.
 */
#include "learnapp/screens/common/paper_screen_parts.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"

namespace learnapp {

void startPreparedMock(const PaperScreenParts& parts) { parts.mockExam.startMock(parts.papers.preparedPaper()); }

// Returns the same `changes` it was given, so the caller can chain further sources; mock exam,
// records, settings and navigation are not among those followed here.
TurnChanges& followPaperParts(TurnChanges& changes, const PaperScreenParts& parts)
{
    return changes.follow(parts.papers, &PaperPreparationController::changed)
        .follow(parts.views, &CurrentStudentViews::changed)
        .follow(parts.selection, &CourseSelectionController::changed)
        .follow(parts.session, &SessionLifecycle::changed)
        .follow(parts.ai, &AIController::changed);
}

} // namespace learnapp
