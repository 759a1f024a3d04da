#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/record_changes.hpp"
#include "learnkit/support/uuid.hpp"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace learnapp {

class LearningCalendarView;
class ReportsController;
class SegmentedPicker;
class StudentsController;
class VisibleRefresh;

// "学习日历与报告": a month calendar of study days over one study report of a chosen day, week,
// month or range, which can also show any stored report of the student and its older versions.
// A produced report follows the date, the period and new gradings; a chosen one stays put.
class LearningReportsView final : public Card {
public:
    LearningReportsView(StudentsController& students, ReportsController& reports, QWidget* parent = nullptr);

    // Asks for the report of the period shown; it is made on a later turn, then drawn.
    void refresh();

private:
    void make();
    void choose(const std::optional<learnkit::Uuid>& id);
    void setDate(learnkit::Date date);
    void studentRecordsChanged();
    void redraw();
    void drawReport(const learnkit::StudyReport& report);
    const learnkit::StudyReport* report() const;

    // What a drawing rests on: both controllers announce every change of the whole controller,
    // and one that leaves all of this as it was draws nothing again.
    struct Basis {
        learnkit::RecordChanges::Mark records;
        learnkit::GradeStyle style;
        learnkit::GradeScale scale;
        bool aiEnabled = false;
        std::optional<learnkit::Uuid> explaining;
        bool operator==(const Basis&) const = default;
    };
    Basis basis() const;

    StudentsController& students_;
    ReportsController& reports_;
    learnkit::Date date_;
    learnkit::Date endDate_;
    learnkit::ReportPeriod period_ = learnkit::ReportPeriod::day;
    std::optional<learnkit::Uuid> reportID_;
    bool viewingSavedVersion_ = false;
    QString error_;
    learnkit::Date lastGrading_;
    // Whether a report is to be made on the making's next turn.
    bool reportWanted_ = false;
    VisibleRefresh* drawing_ = nullptr;
    VisibleRefresh* making_ = nullptr;
    std::optional<Basis> drawnOn_;

    QLabel* title_;
    SegmentedPicker* periods_;
    QLabel* startLabel_;
    QDateEdit* start_;
    QLabel* endLabel_;
    QDateEdit* end_;
    QLabel* zone_;
    QComboBox* stored_;
    LearningCalendarView* calendar_;
    QVBoxLayout* reportArea_;
    QLabel* errorLine_;
};

} // namespace learnapp
