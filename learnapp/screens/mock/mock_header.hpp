#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QTimer>

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// The bar over a mock exam: the paper's title, the time left, the focus-loss count and the exit
// button. While it is drawn the time display is recomputed every second from the stored deadline;
// the bar itself never changes a record.
class MockHeader final : public Card {
public:
    explicit MockHeader(AppModel& model, QWidget* parent = nullptr);

    void refresh();
    // One tick of the time display.
    void refreshClock();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppModel& model_;
    QLabel* title_;
    QLabel* time_;
    QWidget* warning_;
    QLabel* warningText_;
    QPushButton* exit_;
    QTimer ticker_;
};

} // namespace learnapp
