#pragma once

#include "learnapp/screens/common/card.hpp"

#include "learnkit/insights/course_trend.hpp"

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace learnapp {

class StudentsController;

// The current student's mastery of one course as known now: score, evidence, a 30-day trend of
// the score as it was known each day, chapters, recommendations and mock results. Redrawn from the
// records once per turn of the event loop in which they changed; the trend, computed off the main
// thread when it is not known yet, is drawn into its place when it is.
class CourseDetailView final : public Card {
public:
    CourseDetailView(StudentsController& students, std::string code, std::function<void()> close, QWidget* parent = nullptr);

private:
    void refresh();
    void drawTrend();
    QWidget* trendChart(const std::vector<learnkit::TrendPoint>& trend) const;

    StudentsController& students_;
    std::string code_;
    QLabel* title_;
    QVBoxLayout* content_;
    QVBoxLayout* trendPlace_ = nullptr; // none while no goal is shown
};

} // namespace learnapp
