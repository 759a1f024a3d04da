#pragma once

namespace learnapp {

class AIController;
class CourseSelectionController;
class CurrentStudentViews;
class MockExamController;
class PracticeSessionController;
class RecordsController;
class SessionEndController;
class SessionFlowController;
class SessionGuard;
class SessionLifecycle;
class SettingsController;
class TurnChanges;

// The components the session screens (practice and mock exam) show and call; each of their parts
// keeps the ones it uses.
struct PracticeParts {
    PracticeSessionController& practice;
    const SessionLifecycle& session;
    SessionFlowController& flow;
    SessionGuard& guard;
    SessionEndController& end;
    MockExamController& mockExam;
    const CurrentStudentViews& views;
    const RecordsController& records;
    const CourseSelectionController& selection;
    const SettingsController& settings;
    AIController& ai;
};

// Taken from what owns the components.
template <class Owner>
PracticeParts practicePartsOf(Owner& owner)
{
    return {owner.practice(), owner.session(), owner.sessionFlow(), owner.sessionGuard(), owner.sessionEnd(), owner.mockExam(),
            owner.views(),    owner.records(), owner.selection(),   owner.settings(),     owner.ai()};
}

// What a session screen redraws on, gathered per turn.
TurnChanges& followPracticeParts(TurnChanges& changes, const PracticeParts& parts);

} // namespace learnapp
