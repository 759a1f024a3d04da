#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace learnapp {

class AppModel;
class ReportsController;
class StudentPicker;
class StudentsController;

// The learning half of the dashboard: the student switch, the profile, reports and schedule
// entries, the retry of failed marking, today's per-course targets with the latest report, and one
// mastery card per course goal. Everything is read again at each change.
class LearningOverviewView final : public QWidget {
public:
    LearningOverviewView(AppModel& model, StudentsController& students, ReportsController& reports, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QWidget* scheduleCard();
    QWidget* todayCard();
    QWidget* courseGrid();

    AppModel& model_;
    StudentsController& students_;
    ReportsController& reports_;
    StudentPicker* picker_;
    QPushButton* profile_;
    QPushButton* retry_;
    QVBoxLayout* changing_; // the today card and the course cards, rebuilt at each change
    bool stale_ = false;    // changes arrived while hidden (during practice): redrawn when shown
};

} // namespace learnapp
