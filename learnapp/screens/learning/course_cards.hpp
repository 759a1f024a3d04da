#pragma once

#include "learnkit/records/course_insight.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace learnapp {

class Card;

// One mastery card per course goal, two to a row; a click opens the course's detail. The cards are
// made again only when the courses change; new figures are written into them in place.
class CourseCards final : public QWidget {
public:
    // The score of a course as the student sees it (letters or points, marked provisional).
    using ScoreText = std::function<std::string(const learnkit::CourseInsight&)>;

    CourseCards(ScoreText scoreText, std::function<void(const std::string&)> open, QWidget* parent = nullptr);

    void display(const std::vector<learnkit::CourseInsight>& insights);

private:
    struct Shown {
        QPushButton* button;
        Card* card;
        QLabel* title;
        QLabel* score;
        QLabel* evidence;
        QProgressBar* coverage;
        QLabel* coverageText;
        QLabel* answers;
        QLabel* provisional;
    };

    Shown make(std::size_t index);
    void fill(Shown& shown, const learnkit::CourseInsight& insight);

    ScoreText scoreText_;
    std::function<void(const std::string&)> open_;
    QGridLayout* grid_;
    std::vector<std::string> codes_;
    std::vector<Shown> cards_;
};

} // namespace learnapp
