#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;

namespace learnapp {

class NavigationController;

// The application's one alert, titled "FocusDesk", showing the navigation's message.
class MessageAlert final : public Card {
public:
    explicit MessageAlert(NavigationController& navigation, QWidget* parent = nullptr);

private:
    void refresh();

    NavigationController& navigation_;
    QLabel* text_;
};

} // namespace learnapp
