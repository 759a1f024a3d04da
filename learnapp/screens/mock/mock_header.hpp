#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QTimer>

class QLabel;
class QPushButton;

namespace learnapp {

class CurrentStudentViews;
class MockExamController;
class SessionGuard;

// The bar over a mock exam: the paper's title, the time left, the focus-loss count and the exit
// button. While it is drawn the time display is recomputed every second from the stored deadline;
// the bar itself never changes a record.
class MockHeader final : public Card {
public:
    MockHeader(const MockExamController& mockExam, const CurrentStudentViews& views, SessionGuard& guard,
               QWidget* parent = nullptr);

    void refresh();
    // One tick of the time display.
    void refreshClock();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const MockExamController& mockExam_;
    const CurrentStudentViews& views_;
    SessionGuard& guard_;
    QLabel* title_;
    QLabel* time_;
    QWidget* warning_;
    QLabel* warningText_;
    QPushButton* exit_;
    QTimer ticker_;
};

} // namespace learnapp
