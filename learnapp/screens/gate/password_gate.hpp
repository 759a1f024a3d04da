#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/card.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

// The sheet in which the administrator types the password for one gate purpose. It keeps only the
// typed password; everything else is the controller's.
class PasswordGate final : public Card {
public:
    PasswordGate(AppModel& model, AppModel::Gate purpose, QWidget* parent = nullptr);

private:
    void refresh();
    void authenticate();
    void cancel();

    AppModel& model_;
    AppModel::Gate purpose_;
    QLineEdit* password_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace learnapp
