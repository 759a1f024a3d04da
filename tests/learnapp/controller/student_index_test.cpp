/*
 * Compares the answers of a StudentIndex with full scans of the same LearningStore. One helper
 * does the comparison; the tests call it after a series of changes and after a write that fails
 * and is rolled back. A further test watches the rebuild counter to tell changes the index follows
 * from one that makes it start over. Each comparison takes the name of the step before it as
 * failure text.
 */
#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/records/record_queries.hpp"
#include "learnkit/records/student_index.hpp"
#include "support/changing_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace learnkit;
using testsupport::ChangingRecords;

// What the index answers, checked against a plain scan of the store.
void expectScanned(const LearningStore& s, const StudentIndex& index, const std::string& after)
{
    // A random id that belongs to no student goes first, so the loop also compares the answers for
    // an unknown student, even over an empty store.
    auto people = std::vector<Uuid>{Uuid::random()};
    for (const auto& student : s.students) people.push_back(student.id);
    for (const auto& id : people) {
        EXPECT_EQ(index.sessions(s, id), recordQueries::sessionsOf(s, id)) << after;
        const auto attempts = recordQueries::attemptsOf(s, recordQueries::sessionIDsOf(s, id));
        EXPECT_EQ(index.attempts(s, id), attempts) << after;
        // The qualified name is needed because the local variable attempts hides the function of
        // the same name.
        EXPECT_EQ(index.attemptsCarryingID(s, id), learnkit::attempts(s, id)) << after;
        EXPECT_EQ(index.attemptCount(id), attempts.size()) << after;
        const auto counted = [&](bool (*kind)(const Attempt&)) {
            return static_cast<std::int64_t>(
                std::count_if(attempts.begin(), attempts.end(), [&](const Attempt* a) { return kind(*a); }));
        };
        // Failed attempts are a part of the pending ones: a pending attempt with serviceFailed
        // raises both the second and the fourth number of the tally.
        const auto failed = std::count_if(attempts.begin(), attempts.end(), [](const Attempt* a) {
            return recordQueries::isPending(*a) && a->gradingStatus == GradingStatus::serviceFailed;
        });
        const StudentIndex::Tally tally{counted(recordQueries::isGradedAnswer), counted(recordQueries::isPending),
                                        counted(recordQueries::isReviewable), failed};
        EXPECT_EQ(index.tally(id), tally) << after;
    }
    std::optional<Date> latest;
    const auto note = [&](Date d) { latest = latest ? std::max(*latest, d) : d; };
    for (const auto& session : s.sessions) {
        // Walks the store's sessions directly, so sessions owned by none of the listed students
        // are compared too.
        EXPECT_EQ(index.sessionAttempts(s, session.id), recordQueries::attemptsOf(s, {session.id})) << after;
        EXPECT_EQ(index.sessionAttemptCount(session.id), recordQueries::attemptsOf(s, {session.id}).size()) << after;
        note(session.startedAt);
    }
    for (const auto& a : s.attempts) {
        note(a.date);
        if (a.gradedAt) note(*a.gradedAt);
    }
    // A bound: never before the latest moment of the records.
    if (latest) {
        // A later moment is accepted: with records ending at 100, an index saying 120 passes and
        // one saying 90 fails.
        EXPECT_TRUE(index.latestMoment() && !(*index.latestMoment() < *latest)) << after;
    }
}

TEST(StudentIndex, EqualsAScanAfterEachChangeOfADay)
{
    ChangingRecords c;
    expectScanned(c.records.store(), c.records.studentIndex(), "launch");
    // The changes pile up on one object, so each entry starts from the state its predecessors
    // left.
    for (const auto& change : ChangingRecords::table()) {
        change.apply(c);
        expectScanned(c.records.store(), c.records.studentIndex(), change.name);
    }
}

TEST(StudentIndex, FollowsAnswersWithoutRebuildingAndRebuildsWhatItCannotFollow)
{
    ChangingRecords c;
    const auto& index = c.records.studentIndex();
    // Taken after the first access, so whatever that access builds is not charged to the changes
    // below.
    const auto rebuilt = index.rebuilds();
    for (const auto& change : ChangingRecords::table()) {
        // The loop stops at this entry by its name; renaming it in the table would let the loop
        // run on.
        if (change.name == "a failed change rolled back") break;
        change.apply(c);
        (void)c.records.studentIndex();
        EXPECT_EQ(index.rebuilds(), rebuilt) << change.name << " is followed where it happened";
    }
    // Attempts reach a student through their session, so this moves them without editing any
    // attempt.
    c.records.change([](learnapp::RecordsEdit& r) { r.sessions[1].studentID = ChangingRecords::secondStudent(); });
    (void)c.records.studentIndex();
    EXPECT_EQ(index.rebuilds(), rebuilt + 1) << "a session moved to another student";
}

// A reader in the middle of a change sees its writes; the rollback takes them back out again.
TEST(StudentIndex, ReadInsideAChangeThatIsRolledBack)
{
    ChangingRecords c;
    const auto student = ChangingRecords::firstStudent();
    const auto before = c.records.studentIndex().attempts(c.records.store(), student).size();
    c.breakWrites();
    EXPECT_THROW(c.records.change([&](learnapp::RecordsEdit& r) {
        r.attempts.push_back(ChangingRecords::answer(r.records(), 0, Date(700'060'000)));
        EXPECT_EQ(c.records.studentIndex().attempts(c.records.store(), student).size(), before + 1);
    }),
                 std::runtime_error);
    // Has to come before the last change below, which would otherwise fail to write as well.
    c.repairWrites();
    expectScanned(c.records.store(), c.records.studentIndex(), "rolled back");
    c.records.change([](learnapp::RecordsEdit& r) {
        // The new answer takes the position the rolled-back one had in the vector but belongs to
        // session 2 instead of 0, so a leftover entry for that position would show up as a
        // difference.
        auto other = ChangingRecords::answer(r.records(), 2, Date(700'060'010)); // same place, another session
        r.attempts.push_back(other);
    });
    expectScanned(c.records.store(), c.records.studentIndex(), "another answer where the rolled-back one was");
}

} // namespace
