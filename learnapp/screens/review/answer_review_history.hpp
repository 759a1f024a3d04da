#pragma once

#include "learnkit/records/ai_grade.hpp"

#include <vector>

class QWidget;

namespace learnapp {

// Every grading change of an answer, oldest first: when, from what to what, the note and the
// criterion marks it set.
QWidget* revisionHistory(const std::vector<learnkit::GradeRevision>& revisions);

} // namespace learnapp
