#pragma once

#include "learnkit/records/study_report.hpp"

#include <optional>
#include <string>
#include <vector>

namespace learnkit::LearningReports {

// The last stored report with the same student, period, start, end and source digest as `made`.
std::optional<StudyReport> storedEqual(const std::vector<StudyReport>& stored, const StudyReport& made);
// The stored versions of `report` (same student, period, start and end), newest first.
std::vector<StudyReport> versions(const std::vector<StudyReport>& stored, const StudyReport& report);
// The student's stored reports, newest first.
std::vector<StudyReport> ofStudent(const std::vector<StudyReport>& stored, const Uuid& studentID);
// The first stored report with this id that belongs to the student.
std::optional<StudyReport> find(const std::vector<StudyReport>& stored, const Uuid& id, const Uuid& studentID);
// "FocusDesk-周报-v3.json".
std::string exportFileName(const StudyReport& report);

} // namespace learnkit::LearningReports
