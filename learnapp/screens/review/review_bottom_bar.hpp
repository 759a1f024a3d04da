#pragma once

#include "learnkit/records/attempt.hpp"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

struct ReviewForm;

// Under the chosen answer: the total mark field (or, marked criterion by criterion, the running sum
// of the criterion marks), the note and the save button. Its fields edit `form`; the button calls
// `save`.
class ReviewBottomBar final : public QWidget {
public:
    ReviewBottomBar(ReviewForm& form, std::function<void()> save, QWidget* parent = nullptr);

    // Shows the controls for `answer` with the form's current values.
    void refresh(const learnkit::Attempt& answer);

private:
    ReviewForm& form_;
    QLineEdit* marks_;
    QLabel* sum_;
    QLineEdit* note_;
    QPushButton* save_;
};

} // namespace learnapp
