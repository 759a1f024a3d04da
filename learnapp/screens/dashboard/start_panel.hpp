#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// The card under the dashboard that names the next session's lock-down mode and starts it.
class StartPanel final : public Card {
public:
    explicit StartPanel(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
    QLabel* modeTitle_;
    QLabel* modeDescription_;
    QPushButton* cancel_;
    QPushButton* start_;
};

} // namespace learnapp
