#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/dashboard/dashboard_parts.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/generated.hpp"
#include "learnkit/records/records_version.hpp"
#include "learnkit/support/uuid.hpp"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace learnapp {

// How far the current student's graded practice covers the chosen chapters of the course: points
// with a graded answer, syllabus requirement entries covered, and on request the points with their
// counts. Recomputed from the records when what it shows from them changed; only the open list is its own.
class KnowledgeCoverageView final : public Card {
public:
    explicit KnowledgeCoverageView(const DashboardParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    QWidget* pointList();
    void toggleList();

    // What the student's counted practice is taken from; the chosen chapters only pick points from it.
    struct PracticeInputs {
        learnkit::RecordsVersion records;
        learnkit::Uuid student;
        std::string courseCode;
        learnkit::CourseTier tier{};
        bool operator==(const PracticeInputs&) const = default;
    };
    // What the figures on show were computed from.
    struct Inputs {
        PracticeInputs practice;
        std::set<std::string> chapters;
        bool expanded = false;
        bool operator==(const Inputs&) const = default;
    };
    // Points into the records' answers: kept only while they are unchanged.
    struct Practice {
        PracticeInputs from;
        std::vector<const learnkit::GeneratedSpecification*> counted;
        std::map<std::string, std::int64_t> requirementCounts;
    };
    Inputs currentInputs() const;
    const Practice& countedPractice(const PracticeInputs& inputs);

    const RecordsController& records_;
    const CourseSelectionController& selection_;
    const CurrentStudentViews& views_;
    RecordExports& exports_;
    bool expanded_ = false;
    QLabel* points_;
    QPushButton* toggle_;
    QLabel* requirements_;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    std::vector<std::pair<QString, std::int64_t>> drawnRows_; // what the list shows, to redraw only on a change
    std::optional<Inputs> drawnFrom_;
    std::optional<Practice> practice_;
};

} // namespace learnapp
