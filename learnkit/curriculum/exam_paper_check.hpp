#pragma once

#include "learnkit/records/exam_paper.hpp"

namespace learnkit {

// Returns the paper unchanged, or throws StudyError::service naming the failed check. Papers arrive from a
// model, a file or another machine, so the blueprint must be one this program lays out.
const ExamPaper& validatedPaper(const ExamPaper& paper);

} // namespace learnkit
