#pragma once

#include "learnkit/records/learning_store.hpp"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace learnapp {

// What a change of the records needs to undo itself: the inverse of every write, newest last.
// Only what was touched is kept (an element's old value, a list's old length), never the store.
class RecordsJournal {
public:
    void add(std::function<void()> inverse) { inverses_.push_back(std::move(inverse)); }
    void undo()
    {
        for (auto it = inverses_.rbegin(); it != inverses_.rend(); ++it) (*it)();
        inverses_.clear();
    }

private:
    std::vector<std::function<void()>> inverses_;
};

// One list of the records as a change sees it: reads are free, every write leaves its inverse in
// the journal (when there is one: a note outside a change is never undone) and tells the records'
// changes which elements it touched (the undo too), so saves and caches can skip the rest.
template <class T>
class JournaledList {
public:
    using Tracker = learnkit::RecordChanges::Tracker;

    JournaledList(std::vector<T>& list, Tracker changes, RecordsJournal* journal)
        : list_(list), changes_(changes), journal_(journal)
    {
    }

    const std::vector<T>& operator()() const { return list_; }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }
    auto begin() const { return list_.cbegin(); }
    auto end() const { return list_.cend(); }
    const T& front() const { return list_.front(); }
    const T& at(std::size_t index) const { return list_.at(index); }

    // The element, to change in place; its old value is kept for the undo.
    T& operator[](std::size_t index)
    {
        if (journal_)
            journal_->add([&list = list_, changes = changes_, index, old = list_[index]]() mutable {
                list[index] = std::move(old);
                changes.element(index);
            });
        changes_.element(index);
        return list_[index];
    }
    T& back() { return (*this)[list_.size() - 1]; }
    T& front() { return (*this)[0]; }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        list_.emplace_back(std::forward<Args>(args)...);
        changes_.element(list_.size() - 1);
        if (journal_) journal_->add([&list = list_] { list.pop_back(); }); // a shorter list reads as changed
        return list_.back();
    }
    T& push_back(T value) { return emplace_back(std::move(value)); }

    // The whole list, for reordering, inserting or removing; the old list is kept for the undo.
    std::vector<T>& whole()
    {
        if (journal_)
            journal_->add([&list = list_, changes = changes_, old = list_]() mutable {
                list = std::move(old);
                changes.whole();
            });
        changes_.whole();
        return list_;
    }
    void clear() { whole().clear(); }
    JournaledList& operator=(std::vector<T> replacement)
    {
        whole() = std::move(replacement);
        return *this;
    }

private:
    std::vector<T>& list_;
    Tracker changes_;
    RecordsJournal* journal_;
};

// A single value of the records, journaled like a list element.
template <class T>
class JournaledValue {
public:
    JournaledValue(T& value, learnkit::RecordChanges::Tracker changes, RecordsJournal* journal)
        : value_(value), changes_(changes), journal_(journal)
    {
    }

    const T& operator()() const { return value_; }
    JournaledValue& operator=(T value)
    {
        if (journal_)
            journal_->add([&target = value_, changes = changes_, old = value_]() mutable {
                target = std::move(old);
                changes.whole();
            });
        changes_.whole();
        value_ = std::move(value);
        return *this;
    }

private:
    T& value_;
    learnkit::RecordChanges::Tracker changes_;
    RecordsJournal* journal_;
};

// The records as a change writes them: the lists of the store under the same names.
struct RecordsEdit {
    // Each list is tracked under its name in the records file.
    RecordsEdit(learnkit::LearningStore& s, RecordsJournal* j)
        : sessions(s.sessions, s.changes.tracker("sessions"), j), attempts(s.attempts, s.changes.tracker("attempts"), j),
          auditEvents(s.auditEvents, s.changes.tracker("auditEvents"), j),
          examPapers(s.examPapers, s.changes.tracker("examPapers"), j),
          questionArchive(s.questionArchive, s.changes.tracker("questionArchive"), j),
          calibrationCases(s.calibrationCases, s.changes.tracker("calibrationCases"), j),
          calibrationReports(s.calibrationReports, s.changes.tracker("calibrationReports"), j),
          students(s.students, s.changes.tracker("students"), j),
          activeStudentID(s.activeStudentID, s.changes.tracker("activeStudentID"), j),
          studyGoals(s.studyGoals, s.changes.tracker("studyGoals"), j), timeSpans(s.timeSpans, s.changes.tracker("timeSpans"), j),
          reportSnapshots(s.reportSnapshots, s.changes.tracker("reportSnapshots"), j), store(s)
    {
    }

    JournaledList<learnkit::SessionRecord> sessions;
    JournaledList<learnkit::Attempt> attempts;
    JournaledList<learnkit::AuditEvent> auditEvents;
    JournaledList<learnkit::ExamPaper> examPapers;
    JournaledList<learnkit::Question> questionArchive;
    JournaledList<learnkit::CalibrationCase> calibrationCases;
    JournaledList<learnkit::CalibrationReport> calibrationReports;
    JournaledList<learnkit::StudentProfile> students;
    JournaledValue<std::optional<learnkit::Uuid>> activeStudentID;
    JournaledList<learnkit::StudyGoal> studyGoals;
    JournaledList<learnkit::StudyTimeSpan> timeSpans;
    JournaledList<learnkit::StudyReport> reportSnapshots;

    // The records as they stand, for queries in the middle of a change.
    const learnkit::LearningStore& records() const { return store; }

private:
    const learnkit::LearningStore& store;
};

} // namespace learnapp
