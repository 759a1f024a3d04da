#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

class CloudAccountController;
class RecordsController;
class DisclosureGroup;

// The signed-out part of the account screen: user name, password, the import choice, the service
// address, the login button and the cloud status; on the start screen also the choice of local work.
class CloudLoginForm final : public QWidget {
public:
    CloudLoginForm(CloudAccountController& cloud, const RecordsController& records, bool entry, QWidget* parent = nullptr);

    // The form's address takes the controller's, as each time the screen is shown.
    void fillEndpoint();
    // Back to the initial values.
    void reset();
    void refresh();

private:
    bool loginValid() const;
    void login();

    CloudAccountController& cloud_;
    const RecordsController& records_;
    QLineEdit* username_;
    QLineEdit* password_;
    QCheckBox* importLocal_;
    DisclosureGroup* endpointGroup_;
    QLineEdit* endpoint_;
    QPushButton* login_;
    QLabel* status_;
    QPushButton* useLocal_;
};

} // namespace learnapp
