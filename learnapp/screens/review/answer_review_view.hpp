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

class AppModel;
class ReviewAnswerList;
class ReviewBottomBar;

// The administrator's marking sheet: the current student's written answers, one chosen answer in
// full with its rubric, AI grade and grading history, and a total or per-criterion mark with a note
// handed to AppModel::gradeAnswer. It keeps only the form; everything shown is re-read from the
// controller on each change.
class AnswerReviewView final : public Card {
public:
    explicit AnswerReviewView(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    void fillPicker(const std::vector<const learnkit::Attempt*>& answers);
    void showDetail(const learnkit::Attempt* answer);
    void choose(int pickerIndex);
    void save();

    AppModel& model_;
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
