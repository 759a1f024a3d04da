// The edges of a session: a session an earlier run left open is locked down again at once and
// resumed without a password; the student profile is asked for before work starts; and every wish
// to end a session or quit goes through one exit request.
#include "learnapp/controller/app_model.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

void AppModel::recoverIfNeeded()
{
    if (!storageHealthy() || active()) return;
    const auto& sessions = store().sessions;
    const auto open = std::find_if(sessions.rbegin(), sessions.rend(), [](const SessionRecord& s) { return !s.endedAt; });
    if (open == sessions.rend()) return;
    const SessionRecord session = *open;

    // Saved with the next write of the resumed session.
    records_->note([&](RecordsEdit& records) {
        records.activeStudentID = session.studentID          ? session.studentID
                                  : records.students.empty() ? std::nullopt
                                                             : std::optional(records.students.front().id);
    });
    strictMode = session.mode == "assessment";
    restoreSessionCourse(session);

    practice_->open(session.id, std::nullopt);
    selection_->chooseChapters(std::set<std::string>(session.chapterIDs.begin(), session.chapterIDs.end()));
    session_.reopen();
    enterPhase(StudyPhase::paused);
    // Whatever the session's mode, the desktop is hidden before the student can do anything else.
    if (lock) lock->enterFocus();
    startHeartbeatTimer();
    // At launch the window reaches the front only once the event loop runs: the lock-down's first
    // report of it in front (handleFocusReturn) starts the resume then.
    if (!lock || lock->isPracticeForeground()) requestResume();
    publish();
}

// The session's course becomes current again when it can be told; otherwise the current source stays.
void AppModel::restoreSessionCourse(const SessionRecord& session)
{
    if (session.mock) {
        const auto& blueprint = session.mock->paper.blueprint;
        selection_->useCourse(blueprint.courseCode, blueprint.tier.value_or(CourseTier::core));
        return;
    }
    const auto& goals = store().studyGoals;
    const auto goal = std::find_if(goals.begin(), goals.end(), [&](const StudyGoal& g) { return g.id == session.goalID; });
    if (goal == goals.end()) return;
    std::set<std::string> courseChapters;
    if (const auto* goalCourse = CambridgeCurriculum::courseWithID(goal->courseCode))
        for (const auto& chapter : goalCourse->chapters()) courseChapters.insert(chapter.id);
    const bool ofCourse = std::all_of(session.chapterIDs.begin(), session.chapterIDs.end(),
                                      [&](const std::string& id) { return courseChapters.contains(id); });
    if (!ofCourse) return;
    selection_->useCourse(goal->courseCode, goal->tier.value_or(CourseTier::core));
}

void AppModel::prepareStudentEntry()
{
    // Signed out and not working locally: the login screen comes first.
    if (!cloudSession() && !cloudLocalMode()) return;
    if (!canManagePersonalProfile()) return;
    studentEntryRequired = true;
    sheet_ = Sheet::studentProfile;
    publish();
}

void AppModel::requestExit(bool quit)
{
    if (active()) {
        if (const auto mock = mockSession(); mock && mock->completedAt) {
            // A handed-in mock needs no password to close.
            finishCompletedSession(quit);
            return;
        }
    }
    if (session_.idle()) {
        if (quit) terminate();
        return;
    }
    if (starting()) {
        // Once the record is written the start only waits for the lock-down and is not cancelled.
        if (practice_->sessionID()) return;
        cancelStarting();
        if (quit) terminate();
        return;
    }
    quitAfterUnlock = quit;
    gate_->open(Gate::exit);
    publish();
}

} // namespace learnapp
