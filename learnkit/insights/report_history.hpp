#pragma once

#include "learnkit/records/study_report.hpp"

#include <string>
#include <vector>

namespace learnkit::LearningReports {

// Each finds reports in `stored` in place (pointers into it, valid until it changes).

// The last stored report with the same student, period, start, end and source digest as `made`.
const StudyReport* storedEqual(const std::vector<StudyReport>& stored, const StudyReport& made);
// The stored versions of `report` (same student, period, start and end), newest first.
std::vector<const StudyReport*> versions(const std::vector<StudyReport>& stored, const StudyReport& report);
// The student's stored reports, newest first.
std::vector<const StudyReport*> ofStudent(const std::vector<StudyReport>& stored, const Uuid& studentID);
// The first stored report with this id that belongs to the student.
const StudyReport* find(const std::vector<StudyReport>& stored, const Uuid& id, const Uuid& studentID);
// "FocusDesk-周报-v3.json".
std::string exportFileName(const StudyReport& report);

} // namespace learnkit::LearningReports
