#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;

namespace learnapp {

class AppModel;

// The application's one alert, titled "FocusDesk", showing the controller's message.
class MessageAlert final : public Card {
public:
    explicit MessageAlert(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
    QLabel* text_;
};

} // namespace learnapp
