#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/records/daily_course_progress.hpp"
#include "learnkit/records/study_report.hpp"
#include "learnkit/support/uuid.hpp"

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace learnapp {

// "今日小目标": how many courses met today's target, one progress cell per course, the advice and
// the latest report. Built once; a new figure changes the texts and bars in place.
class TodayCard final : public Card {
public:
    explicit TodayCard(std::function<void(const learnkit::Uuid&)> openReport, QWidget* parent = nullptr);

    void display(const std::vector<learnkit::DailyCourseProgress>& progress,
                 const std::optional<learnkit::StudyReport>& latestReport);

private:
    struct Cell {
        QWidget* widget;
        QLabel* title;
        QLabel* count;
        QProgressBar* bar;
        QLabel* left;
    };

    Cell& cell(std::size_t index);

    QLabel* completed_;
    QGridLayout* grid_;
    QLabel* advice_;
    QPushButton* latest_;
    std::vector<Cell> cells_;
    std::optional<learnkit::Uuid> latestID_;
};

} // namespace learnapp
