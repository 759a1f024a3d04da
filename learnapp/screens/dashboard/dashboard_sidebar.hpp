#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// The dashboard's fixed left column: the brand, the entries that open the guide, the weekly plan
// and the member account, the cloud status, and at the bottom the administrator's entries.
class DashboardSidebar final : public Card {
public:
    explicit DashboardSidebar(AppModel& model, QWidget* parent = nullptr);

    // The member account and the cloud status.
    void refreshAccount();
    // The counts of the anomalies and of the answers to mark.
    void refreshCounts();

private:
    AppModel& model_;
    QPushButton* account_;
    QLabel* cloudStatus_;
    QPushButton* audit_;
    QPushButton* review_;
};

} // namespace learnapp
