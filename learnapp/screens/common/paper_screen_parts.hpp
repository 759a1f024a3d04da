#pragma once

namespace learnapp {

class AIController;
class CourseSelectionController;
class CurrentStudentViews;
class MockExamController;
class NavigationController;
class PaperPreparationController;
class RecordsController;
class SessionLifecycle;
class SettingsController;
class TurnChanges;

// The components the screens that prepare and start papers (daily paper, weekly mock, study
// schedule) read and call.
struct PaperScreenParts {
    PaperPreparationController& papers;
    MockExamController& mockExam;
    const CurrentStudentViews& views;
    const RecordsController& records;
    CourseSelectionController& selection;
    const SessionLifecycle& session;
    const AIController& ai;
    const SettingsController& settings;
    NavigationController& navigation;
};

// Taken from what owns the components.
template <class Owner>
PaperScreenParts paperScreenPartsOf(Owner& owner)
{
    return {owner.papers(),  owner.mockExam(), owner.views(),    owner.records(),   owner.selection(),
            owner.session(), owner.ai(),       owner.settings(), owner.navigation()};
}

// The mock exam of the paper ready to run.
void startPreparedMock(const PaperScreenParts& parts);

// What such a screen redraws on, gathered per turn.
TurnChanges& followPaperParts(TurnChanges& changes, const PaperScreenParts& parts);

} // namespace learnapp
