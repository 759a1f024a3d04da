/*
 * Holds a records controller loaded with a fixed two-student store in a temporary folder, and a
 * table of named changes to run against it. Most changes go through the controller's change(), the
 * others load a whole store or make a write fail on purpose. They address sessions and attempts by
 * position and build on what earlier ones left, so they are meant to run in table order on one
 * fixture. A new entry has to keep the positions used after it.
 */
#pragma once

#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "support/insight_fixtures.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// Two students' records in the records component, and the changes the application makes to them in
// the order a day of use might: for the tests of what is kept up to date from the records' changes
// against what a fresh computation gives.
namespace testsupport {

// Later than the answer dates written out below, so the one answer dated an hour after it is the
// one from the future.
inline constexpr learnkit::Date changingRecordsNow{700'100'000};

struct ChangingRecords {
    QTemporaryDir folder; // outlives the records, which may still write at their end
    learnapp::RecordsController records{learnapp::InstanceLock::take};

    static learnkit::Uuid firstStudent() { return fixedID(1); }
    static learnkit::Uuid secondStudent() { return fixedID(2); }

    // The first student with a practice session and a session of nobody (theirs too), the second
    // with one of their own; answers of every kind: right, wrong, written and waiting, written and
    // marked, failed marking, voided, unanswered.
    static learnkit::LearningStore initial()
    {
        using namespace insightfixtures;
        // The order of what is added matters, as table() uses positions: session 1 is nobody's and
        // session 2 the second student's; attempt 4 is the waiting written answer and attempt 5
        // the marked one.
        Records r;
        r.store.students.push_back(studentProfile("小红"));
        r.store.students.back().id = secondStudent();
        r.store.activeStudentID = firstStudent();
        auto goal = mathsGoal();
        r.store.studyGoals.push_back(goal);
        // The first goal is already stored as a copy, so changing the id and student here makes a
        // second goal with the same content.
        goal.id = fixedID(91);
        goal.studentID = secondStudent();
        r.store.studyGoals.push_back(goal);
        const auto nobodys = r.addSession(std::nullopt, Date(700'000'000));
        const auto seconds = r.addSession(secondStudent(), Date(700'000'000));
        const auto q = [](int n) { return mathsChoice("q" + std::to_string(n)); };
        const auto essay = mathsWritten("w1", {criterion("c1", 2, std::vector<std::string>{typesCore1})});
        r.choice(q(1), Date(700'000'010));
        r.choice(q(2), Date(700'000'020), false);
        r.choice(q(1), Date(700'000'030), true, nobodys);
        r.choice(q(3), Date(700'000'040), true, seconds);
        // The reference is done with before the next answer is added, which may move the list's
        // elements.
        auto& waiting = r.choice(essay, Date(700'000'050));
        waiting.responseText = "my answer";
        waiting.correct = false;
        r.written(essay, Date(700'000'060), {award("c1", 1)}, Date(700'000'070));
        auto& failed = r.choice(essay, Date(700'000'080), false, seconds);
        failed.responseText = "theirs";
        failed.gradingStatus = std::string(learnkit::GradingStatus::serviceFailed);
        r.choice(q(4), Date(700'000'090)).voidedAt = Date(700'000'095);
        // No option chosen: -1 is not a valid index.
        r.choice(q(5), Date(700'000'100)).selectedIndex = -1;
        return r.store;
    }

    // The folders are set before the load, so the controller already points at the temporary
    // folder when the records arrive.
    ChangingRecords()
    {
        const std::filesystem::path root = folder.path().toStdString();
        records.setFolders(root, root);
        records.load(initial());
    }

    // Writes fail, also for root: the places of the records file and its log are taken by folders.
    void breakWrites()
    {
        // A non-empty folder can be neither opened as a file nor replaced by one. What the files
        // held is deleted. Call repairWrites() before breaking again: remove() throws on a folder
        // that still has its blocker.
        for (const auto& path : writtenFiles()) {
            std::filesystem::remove(path);
            std::filesystem::create_directories(path / "blocker");
        }
    }
    void repairWrites()
    {
        // Takes the folders away with their content and accepts paths that do not exist. The old
        // files do not come back.
        for (const auto& path : writtenFiles()) std::filesystem::remove_all(path);
    }

    // The name must match the file the controller writes in its folder, or breakWrites() would
    // block the wrong place.
    std::vector<std::filesystem::path> writtenFiles() const
    {
        const auto file = std::filesystem::path(folder.path().toStdString()) / "learning.json";
        return {file, learnapp::RecordsStorage::logOf(file)};
    }

    // A change gets the whole fixture, not just an edit, so that it can also load a store or break
    // the writes.
    struct Change {
        std::string name;
        std::function<void(ChangingRecords&)> apply;
    };

    // An answer appended to a session, as a submit does.
    static learnkit::Attempt answer(const learnkit::LearningStore& s, std::size_t sessionIndex, learnkit::Date date)
    {
        // Fields not set below come from the store's first attempt, so the list must not be empty.
        // The new question id keeps the answer from counting as a repeat of an earlier question.
        auto a = s.attempts.front();
        a.id = learnkit::Uuid::random();
        a.sessionID = s.sessions.at(sessionIndex).id;
        a.questionID = "new-" + a.id.string();
        a.date = date;
        return a;
    }

    static std::vector<Change> table()
    {
        using learnapp::RecordsEdit;
        using learnkit::Date;
        // Turns a plain edit of the records into a change that runs it through the controller.
        const auto edit
            = [](std::function<void(RecordsEdit&)> apply) { return [apply](ChangingRecords& c) { c.records.change(apply); }; };
        return {
            {"answer", edit([](RecordsEdit& r) { r.attempts.push_back(answer(r.records(), 0, Date(700'050'000))); })},
            {"answer in the session of nobody",
             edit([](RecordsEdit& r) { r.attempts.push_back(answer(r.records(), 1, Date(700'050'010))); })},
            {"the other student answers",
             edit([](RecordsEdit& r) { r.attempts.push_back(answer(r.records(), 2, Date(700'050'020))); })},
            {"written answer marked", edit([](RecordsEdit& r) {
                 // Still the waiting answer: the answers added before this went to the end of the
                 // list.
                 r.attempts[4].earnedPoints = 2;
                 r.attempts[4].gradedAt = Date(700'050'030);
             })},
            {"regrade", edit([](RecordsEdit& r) {
                 r.attempts[5].earnedPoints = 0;
                 r.attempts[5].gradedAt = Date(700'050'040);
             })},
            {"void", edit([](RecordsEdit& r) { r.attempts[0].voidedAt = Date(700'050'050); })},
            {"a new session and its answer", edit([](RecordsEdit& r) {
                 // A copy of the first student's session under a new id. It is appended before
                 // answer() runs, because that looks the session up in the records being edited:
                 // with three sessions before, the new one is at position 3.
                 auto session = r.sessions.at(0);
                 session.id = learnkit::Uuid::random();
                 session.startedAt = Date(700'050'060);
                 r.sessions.push_back(session);
                 r.attempts.push_back(answer(r.records(), r.sessions.size() - 1, Date(700'050'070)));
             })},
            {"a failed change rolled back",
             [](ChangingRecords& c) {
                 // The edit both appends an answer and alters an existing one, so the rollback has
                 // two kinds of change to undo. The exception is caught here to let the later
                 // changes run, and the writes are repaired for them.
                 c.breakWrites();
                 try {
                     c.records.change([](RecordsEdit& r) {
                         r.attempts.push_back(answer(r.records(), 0, Date(700'050'080)));
                         r.attempts[1].voidedAt = Date(700'050'080);
                     });
                 } catch (const std::runtime_error&) {
                 }
                 c.repairWrites();
             }},
            {"a session given to the other student", edit([](RecordsEdit& r) { r.sessions[1].studentID = secondStudent(); })},
            {"a goal set later", edit([](RecordsEdit& r) {
                 auto goal = r.studyGoals.at(0);
                 goal.id = learnkit::Uuid::random();
                 goal.chapterIDs = {insightfixtures::numberChapter};
                 goal.createdAt = Date(700'050'090);
                 r.studyGoals.push_back(goal);
             })},
            {"an answer dated after now (another device's clock)",
             edit([](RecordsEdit& r) { r.attempts.push_back(answer(r.records(), 0, changingRecordsNow + 3600)); })},
            {"delete student", edit([](RecordsEdit& r) {
                 // The edit also moves the active student on, so that it does not name the deleted
                 // one. Of four sessions, 0 and its copy 3 go; session 1 stays because an earlier
                 // change gave it to the second student. The attempts are not touched by this
                 // edit.
                 auto& students = r.students.whole();
                 students.erase(students.begin());
                 r.activeStudentID = secondStudent();
                 std::erase_if(r.sessions.whole(),
                               [](const learnkit::SessionRecord& s) { return s.studentID == firstStudent(); });
             })},
            {"cloud snapshot installed", [](ChangingRecords& c) { c.records.load(initial()); }},
            {"snapshot lists replaced in a change", edit([](RecordsEdit& r) {
                 // Sessions and attempts come from the same store, so the attempts' session ids
                 // match. The first 4 of 9 attempts are kept, which makes the list shorter as well
                 // as different.
                 const auto other = initial();
                 r.sessions = other.sessions;
                 r.attempts = std::vector<learnkit::Attempt>(other.attempts.begin(), other.attempts.begin() + 4);
             })},
            {"restore (store replaced whole)",
             [](ChangingRecords& c) {
                 // Swapping the students changes their positions but not their ids: the active
                 // student is the same one, now in second place.
                 auto restored = initial();
                 std::swap(restored.students[0], restored.students[1]);
                 c.records.load(std::move(restored));
             }},
        };
    }
};

} // namespace testsupport
