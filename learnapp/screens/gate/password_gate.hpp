#pragma once

#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/screens/common/card.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

class SessionLifecycle;

// The sheet in which the administrator types the password for one gate purpose. It keeps only the
// typed password; everything else is the gate's.
class PasswordGate final : public Card {
public:
    PasswordGate(GateController& gate, const SessionLifecycle& session, GateController::Gate purpose, QWidget* parent = nullptr);

private:
    void refresh();
    void authenticate();
    void cancel();

    GateController& gate_;
    const SessionLifecycle& session_;
    GateController::Gate purpose_;
    QLineEdit* password_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

} // namespace learnapp
