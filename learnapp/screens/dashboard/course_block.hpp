#pragma once

#include "learnapp/screens/dashboard/dashboard_parts.hpp"
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace learnapp {

// The top of the exam-scope panel in curriculum mode: course and tier pickers, the saved exam goal
// with its tier warning, the AI note, the syllabus link and the note on the English course.
// The pickers only ask the controller; after a refusal they show its unchanged choice again.
class CourseBlock final : public QWidget {
public:
    explicit CourseBlock(const DashboardParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    QWidget* tierPicker();
    QWidget* goalRow();
    void openSyllabus();

    CourseSelectionController& selection_;
    const CurrentStudentViews& views_;
    const AIController& ai_;
    NavigationController& navigation_;
    QComboBox* course_;
    QWidget* tierRow_ = nullptr;
    QPushButton* core_ = nullptr;
    QPushButton* extended_ = nullptr;
    QWidget* goalRow_ = nullptr;
    QLabel* goal_ = nullptr;
    QLabel* tierWarning_;
    QLabel* aiNote_;
    QPushButton* syllabus_;
    QLabel* readingNote_;
};

} // namespace learnapp
