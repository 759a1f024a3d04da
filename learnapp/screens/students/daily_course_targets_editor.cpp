/*
 * Builds one grid row for each catalogue course, a title beside a bounded stepper, and moves a map
 * of targets in and out of those steppers. setTargets() keeps the map it is given and shows it;
 * targets() starts from that kept map and writes the steppers' values over it. Entries under a
 * code that has no stepper therefore pass through unchanged.
 */
#include "learnapp/screens/students/daily_course_targets_editor.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnkit/records/course_catalog.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace learnapp {

DailyCourseTargetsEditor::DailyCourseTargetsEditor(const char* screen, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("%1.targets").arg(QString::fromUtf8(screen)));
    auto* column = style::column(this, 8);
    column->addWidget(style::heading("targets.heading", QStringLiteral("每日小目标 · 每科 20–60 道")));
    const auto range = learnkit::StudentProfile::dailyCourseTargetRange;
    // Course names in one column, their steppers lined up beside them.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    for (const auto& course : learnkit::CambridgeCurriculum::courses()) {
        const auto name = QStringLiteral("targets.%1").arg(QString::fromStdString(course.id)).toUtf8();
        auto* stepper = style::stepper(name.constData(), static_cast<int>(range.lower), static_cast<int>(range.upper),
                                       QStringLiteral("道"));
        stepper->setValue(static_cast<int>(range.lower));
        auto* title = style::label("targets.course", style::font(13));
        title->setText(QString::fromStdString(course.title));
        // Read once, before either widget is added: adding the title grows the grid, so a second
        // rowCount() would put the stepper one row lower.
        const int row = grid->rowCount();
        grid->addWidget(title, row, 0);
        grid->addWidget(stepper, row, 1);
        steppers_[course.id] = stepper;
    }
    // The empty third column takes the spare width, keeping titles and steppers together on the
    // left.
    grid->setColumnStretch(2, 1);
    column->addLayout(grid);
    column->addWidget(style::note(
        "targets.note", QStringLiteral("六科各自达标；默认每科 20 道，合计 120 道。可以逐科调整，其他科多做不能抵扣本科目标。")));
}

void DailyCourseTargetsEditor::setTargets(const learnkit::CourseIntegers& targets)
{
    targets_ = targets;
    for (auto& [code, stepper] : steppers_) {
        const auto found = targets.find(code);
        // QSpinBox clamps to its range, so a stored target above the upper bound is shown, and
        // later returned by targets(), as that bound.
        stepper->setValue(found == targets.end() ? 20 : static_cast<int>(found->second));
    }
}

learnkit::CourseIntegers DailyCourseTargetsEditor::targets() const
{
    auto result = targets_;
    for (const auto& [code, stepper] : steppers_) {
        // An untouched course missing from the map stays missing.
        const auto found = targets_.find(code);
        // With a map holding just 0580 at 30, another course left at 20 adds no entry, while one
        // moved to 25 does. A course already in the map is written even at 20.
        if (found == targets_.end() && stepper->value() == 20) continue;
        result[code] = stepper->value();
    }
    return result;
}

} // namespace learnapp
