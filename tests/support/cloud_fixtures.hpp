/*
 * Builds single records from small numbers and joins them into one consistent snapshot. A number
 * becomes a fixed id, so records are linked by passing the same number: the attempt made for
 * session 10 points at the session made with 10. The builders do not check that the other record
 * exists; a test that varies the snapshot has to keep the links whole itself.
 */
#pragma once

#include "learnkit/cloud/cloud_records.hpp"
#include "support/question_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <string>

// Small, valid member snapshots to vary in cloud tests. Ids are fixed so texts can be compared.
namespace testsupport {

inline learnkit::StudentProfile cloudStudent(int n, double createdAt = 780000000, std::string name = "小明")
{
    auto student = studentProfile(std::move(name));
    student.id = fixedID(n);
    student.createdAt = learnkit::Date(createdAt);
    return student;
}

// Without a student the session keeps no student id and belongs to nobody. It ends 600 seconds
// after its start.
inline learnkit::SessionRecord cloudSessionRecord(int n, std::optional<int> student, double startedAt)
{
    learnkit::SessionRecord session;
    session.id = fixedID(n);
    session.startedAt = learnkit::Date(startedAt);
    session.endedAt = learnkit::Date(startedAt + 600);
    session.chapterIDs = {"c1", "c2"};
    session.source = "练习";
    session.mode = "focus";
    if (student) session.studentID = fixedID(*student);
    return session;
}

inline learnkit::Attempt cloudAttempt(int n, int session, double date, double points = 1)
{
    learnkit::Attempt attempt;
    attempt.id = fixedID(n);
    attempt.sessionID = fixedID(session);
    attempt.questionID = "q1";
    attempt.chapterID = "c1";
    attempt.selectedIndex = 1;
    attempt.correct = true;
    attempt.points = points;
    attempt.date = learnkit::Date(date);
    return attempt;
}

// The start is fixed, so spans built here overlap. The end follows from the length to keep the two
// in agreement: 12 seconds end at 780000112, inside session 10 of cloudSnapshot().
inline learnkit::StudyTimeSpan cloudTimeSpan(int n, int session, double seconds)
{
    learnkit::StudyTimeSpan span;
    span.id = fixedID(n);
    span.sessionID = fixedID(session);
    span.startedAt = learnkit::Date(780000100);
    span.endedAt = learnkit::Date(780000100 + seconds);
    span.seconds = seconds;
    return span;
}

// One student (1, active) with one session (10), one attempt (20), one time span (30) and one archived question
// ("q1").
inline learnkit::CloudSnapshot cloudSnapshot()
{
    learnkit::CloudSnapshot snapshot;
    auto& s = snapshot.learning;
    s.students = {cloudStudent(1)};
    s.activeStudentID = fixedID(1);
    s.sessions = {cloudSessionRecord(10, 1, 780000000)};
    s.attempts = {cloudAttempt(20, 10, 780000100)};
    s.timeSpans = {cloudTimeSpan(30, 10, 12)};
    // The same id as the question cloudAttempt() answers, so the attempt finds its archived
    // question.
    s.questionArchive = {choiceQuestion("q1")};
    return snapshot;
}

} // namespace testsupport
