#pragma once

#include "learnkit/records/grade_scale.hpp"

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLineEdit;

namespace learnapp {

class SegmentedPicker;

// The grade display part of the settings form: the grade style and the typed minimums of the
// letters A to D. It keeps what was typed; the controller checks it on save.
class GradeDisplayGroup final : public QWidget {
public:
    explicit GradeDisplayGroup(QWidget* parent = nullptr);

    // The first four boundaries of the scale (A to D), each as a whole number.
    void load(const learnkit::GradeScale& scale, learnkit::GradeStyle style);

    // The four texts exactly as typed, A first.
    std::vector<std::string> thresholds() const;
    learnkit::GradeStyle style() const;

private:
    SegmentedPicker* style_;
    std::array<QLineEdit*, 4> thresholds_{};
};

} // namespace learnapp
