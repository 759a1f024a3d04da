#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/dashboard/dashboard_parts.hpp"

#include <array>

class QLabel;

namespace learnapp {

class ChapterList;
class CourseBlock;

// Where the student chooses what to practise: in curriculum mode the course block and the
// coverage, daily-paper and weekly mock panels; always the source, "全选", the recommended-point
// line and the chapter list.
class ExamScopePanel final : public Card {
public:
    explicit ExamScopePanel(const DashboardParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    QWidget* scopeHeader();
    QWidget* practiceTargetRow();

    CourseSelectionController& selection_;
    CourseBlock* courseBlock_;
    std::array<QWidget*, 3> curriculumPanels_;
    QLabel* source_ = nullptr;
    QWidget* practiceTarget_ = nullptr;
    ChapterList* chapters_;
};

} // namespace learnapp
