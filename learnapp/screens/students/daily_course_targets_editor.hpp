#pragma once

#include "learnkit/records/student_profile.hpp"

#include <QWidget>

#include <map>
#include <string>

class QSpinBox;

namespace learnapp {

// One stepper per catalogue course (20–60 new questions a day) over a map of course code to target;
// a course missing from the map shows 20. The form that embeds it owns the map.
class DailyCourseTargetsEditor final : public QWidget {
public:
    explicit DailyCourseTargetsEditor(const char* screen, QWidget* parent = nullptr);

    void setTargets(const learnkit::CourseIntegers& targets);
    // The map given last, with every stepper's value written under its course.
    learnkit::CourseIntegers targets() const;

private:
    learnkit::CourseIntegers targets_;
    std::map<std::string, QSpinBox*> steppers_;
};

} // namespace learnapp
