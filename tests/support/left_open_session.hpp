#pragma once

#include "support/app_model_test_bed.hpp"
#include "support/question_fixtures.hpp"

namespace testsupport {

// Records an earlier run left behind: a focus session still open on this boot, its checkpoint
// showing an unanswered choice question. Returns the session.
inline learnkit::SessionRecord leaveSessionOpen(AppModelTestBed& bed)
{
    learnkit::LearningStore store;
    learnkit::SessionRecord open({"math-algebra"}, "内置演示题库", "focus", bed.bootIdentifier);
    open.practiceCheckpoint = learnkit::PracticeCheckpoint::unanswered(choiceQuestion("q1", "math-algebra"));
    store.sessions.push_back(open);
    bed.writeRecords(store);
    bed.curriculumEnabled = false;
    return open;
}

} // namespace testsupport
