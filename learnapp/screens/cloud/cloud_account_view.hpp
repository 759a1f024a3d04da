#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class CloudAccountController;
class RecordsController;
class CloudLoginForm;
class CloudMemberPanel;
class CloudRestoreConfirmation;

// The member login and cloud-backup screen. As the start screen (`entry`) it fills the window and has
// no close button; as a sheet it closes with "关闭". Everything shown comes from the cloud account;
// every action calls one of its operations.
class CloudAccountView final : public Card {
public:
    CloudAccountView(CloudAccountController& cloud, const RecordsController& records, bool entry, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void askToRestore();
    void closeConfirmation();
    void placeConfirmation();

    CloudAccountController& cloud_;
    bool entry_;
    QLabel* title_;
    QPushButton* close_;
    CloudLoginForm* login_;
    CloudMemberPanel* member_;
    QWidget* busy_;
    CloudRestoreConfirmation* confirmation_;
};

} // namespace learnapp
