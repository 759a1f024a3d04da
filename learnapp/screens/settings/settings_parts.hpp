#pragma once

#include <functional>

namespace learnapp {

class AIController;
class CourseSelectionController;
class LockPort;
class NavigationController;
class PaperPreparationController;
class QuestionBankController;
class RecordsController;
class SessionLifecycle;
class SettingsController;
class StudentsController;

// The components the administrator's settings sheet reads and calls.
struct SettingsParts {
    SettingsController& settings;
    NavigationController& navigation;
    const SessionLifecycle& session;
    const RecordsController& records;
    const CourseSelectionController& selection;
    QuestionBankController& bank;
    AIController& ai;
    PaperPreparationController& papers;
    StudentsController& students;
    // Nothing until the main window exists.
    std::function<const LockPort*()> lockPort;
};

// Taken from what owns the components.
template <class Owner>
SettingsParts settingsPartsOf(Owner& owner)
{
    return {owner.settings(),     owner.navigation(), owner.session(), owner.records(),  owner.selection(),
            owner.questionBank(), owner.ai(),         owner.papers(),  owner.students(), [&owner] { return owner.lockPort(); }};
}

} // namespace learnapp
