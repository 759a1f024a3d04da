#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QTimer>

class QLabel;

namespace learnapp {

class AppModel;

// The bar across the top of the practice screen: session mode, focus-switch warnings, the minutes
// since the session started (redrawn every second while shown) and the administrator's end button.
class PracticeStatusBar final : public Card {
public:
    explicit PracticeStatusBar(AppModel& model, QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshElapsed();

    AppModel& model_;
    QLabel* status_;
    QWidget* warning_;
    QLabel* warningText_;
    QLabel* elapsed_;
    QTimer ticker_;
};

} // namespace learnapp
