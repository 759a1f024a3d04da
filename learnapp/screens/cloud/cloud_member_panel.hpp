#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

class CloudAccountController;
class DisclosureGroup;

// The signed-in part of the account screen: the member, the sync state, the conflict choice, the
// backups with restoring, a re-login for an expired session and the logout.
class CloudMemberPanel final : public QWidget {
public:
    explicit CloudMemberPanel(CloudAccountController& cloud, QWidget* parent = nullptr);

    // Back to the initial values.
    void reset();
    void refresh();
    // The backup chosen in the picker, if any.
    std::optional<std::int64_t> selectedBackup() const;

    // "恢复所选备份" was pressed.
    std::function<void()> restoreRequested;

private:
    void fillBackups();
    void relogin();

    CloudAccountController& cloud_;
    QLabel* member_;
    QWidget* statusSymbol_;
    QLabel* status_;
    QLabel* lastSync_;
    QPushButton* sync_;
    QPushButton* backups_;
    QWidget* conflict_;
    QPushButton* keepLocal_;
    QPushButton* useCloud_;
    QWidget* backupGroup_;
    QComboBox* picker_;
    QPushButton* restore_;
    DisclosureGroup* reloginGroup_;
    QLineEdit* password_;
    QPushButton* relogin_;
    QPushButton* logout_;
    QHBoxLayout* statusRow_;
    QString shownSymbol_;
};

} // namespace learnapp
