/*
 * Links the change signals of the session components to one collector, so that a session screen
 * has a single signal to redraw on.
 */
#include "learnapp/screens/practice/practice_parts.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"

namespace learnapp {

// Returns the collector it was given, so the call can stand inside a larger expression, as in
// PracticeView. Records, practice, selection and settings are not followed here but reach the
// screen through the views, so a new part needs its own follow() unless the views already cover
// it.
TurnChanges& followPracticeParts(TurnChanges& changes, const PracticeParts& parts)
{
    // The views follow the records, the practice session, the course choice and the grade settings.
    return changes.follow(parts.views, &CurrentStudentViews::changed)
        .follow(parts.session, &SessionLifecycle::changed)
        .follow(parts.flow, &SessionFlowController::changed)
        .follow(parts.guard, &SessionGuard::changed)
        .follow(parts.end, &SessionEndController::changed)
        .follow(parts.mockExam, &MockExamController::changed)
        .follow(parts.ai, &AIController::changed);
}

} // namespace learnapp
