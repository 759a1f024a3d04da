#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/review/review_form.hpp"

#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace learnapp {

class AIController;
class CurrentStudentViews;
class NavigationController;
class RecordsController;
class ReviewGradingController;
class SettingsController;
class ReviewAnswerList;
class ReviewBottomBar;

// The administrator's marking sheet: the current student's written answers, one chosen answer in
// full with its rubric, AI grade and grading history, and a total or per-criterion mark with a note
// handed to the review grading. It keeps only the form; everything shown is re-read from the
// components on each change.
class AnswerReviewView final : public Card {
public:
    // What the sheet reads and calls.
    struct Parts {
        const CurrentStudentViews& views;
        ReviewGradingController& review;
        AIController& ai;
        NavigationController& navigation;
        const RecordsController& records;
        const SettingsController& settings;
    };

    explicit AnswerReviewView(const Parts& parts, QWidget* parent = nullptr);

private:
    void refresh();
    void fillPicker(const std::vector<const learnkit::Attempt*>& answers);
    void showDetail(const learnkit::Attempt* answer);
    void choose(int pickerIndex);
    void save();

    Parts parts_;
    ReviewForm form_;
    QLabel* title_;
    QPushButton* retry_;
    QPushButton* close_;
    QLabel* empty_;
    QWidget* pickerRow_;
    QComboBox* picker_;
    ReviewAnswerList* answers_;
    QScrollArea* detailScroll_;
    QVBoxLayout* detailHolder_;
    QWidget* detail_ = nullptr;
    std::optional<learnkit::Attempt> detailShown_; // the answer as the detail shows it
    ReviewBottomBar* bar_;
    QLabel* error_;
};

} // namespace learnapp
