#pragma once

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/student_profile.hpp"

#include <QWidget>

#include <set>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace learnapp {

class DailyCourseTargetsEditor;
class SegmentedPicker;
class StudentPicker;
class StudentsController;

// The administrator's form for the current student's profile (or a new one) and their exam goal of
// one course. It edits copies and writes only through the save buttons; each save reports in one
// status line.
class StudentGoalSettingsView final : public QWidget {
public:
    explicit StudentGoalSettingsView(StudentsController& students, QWidget* parent = nullptr);

    void loadStudent();
    void loadGoal();

private:
    void fillStudents();
    void fillChapters();
    void toggleNewStudent();
    void saveStudent();
    void saveGoal();
    void setStatus(const QString& text);
    const learnkit::CambridgeCourse& course() const;

    StudentsController& students_;
    std::string code_ = "0580";
    learnkit::CourseTier tier_ = learnkit::CourseTier::extended;
    std::set<std::string> chapters_;
    bool newStudent_ = false;

    StudentPicker* picker_;
    QLineEdit* name_;
    QPushButton* newButton_;
    QLineEdit* zone_;
    DailyCourseTargetsEditor* targets_;
    QSpinBox* days_;
    QPushButton* saveStudent_;
    QComboBox* course_;
    SegmentedPicker* tierPicker_;
    QWidget* chapterBoxes_;
    QVBoxLayout* chapterColumn_;
    QLabel* status_;
};

} // namespace learnapp
