#pragma once

#include "learnkit/records/ai_grade.hpp"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

namespace learnapp {

// The header of an AI grade: reviewed by the administrator, flagged for review, or provisional.
QString aiGradeHeader(const learnkit::AIGrade& grade, const std::optional<std::string>& status);

// One AI grade of a written or drawn answer, read-only: its standing, the marks and evidence per
// criterion, the feedback, the model and the model's own confidence. No background of its own; the
// host places it. `status` is the answer's grading status word.
class AIGradeView final : public QWidget {
public:
    explicit AIGradeView(QWidget* parent = nullptr);
    AIGradeView(const learnkit::AIGrade& grade, const std::optional<std::string>& status, QWidget* parent = nullptr);

    // Rebuilds the rows only when the grade or the status differ from those shown.
    void display(const learnkit::AIGrade& grade, const std::optional<std::string>& status);

private:
    std::optional<std::pair<learnkit::AIGrade, std::optional<std::string>>> shown_;
};

} // namespace learnapp
