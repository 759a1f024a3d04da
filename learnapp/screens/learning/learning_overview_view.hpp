#pragma once

#include <QWidget>

class QPushButton;

namespace learnapp {

class AppModel;
class CourseCards;
class ReportsController;
class StudentPicker;
class StudentsController;
class TodayCard;
class VisibleRefresh;

// The learning half of the dashboard: the student switch, the profile, reports and schedule
// entries, the retry of failed marking, today's per-course targets with the latest report, and one
// mastery card per course goal. Each part redraws when what it comes from changed, in place.
class LearningOverviewView final : public QWidget {
public:
    LearningOverviewView(AppModel& model, StudentsController& students, ReportsController& reports, QWidget* parent = nullptr);

private:
    QWidget* scheduleCard();
    void showStudent();
    void showReportsEntry();
    void showRetry();
    void showToday();
    void showCourses();
    // A part drawing figures over the student's history.
    VisibleRefresh& figuresPart(const char* name, void (LearningOverviewView::*draw)());

    AppModel& model_;
    StudentsController& students_;
    ReportsController& reports_;
    StudentPicker* picker_;
    QPushButton* profile_;
    QPushButton* retry_;
    QPushButton* reportsButton_;
    TodayCard* today_;
    CourseCards* courses_;
};

} // namespace learnapp
