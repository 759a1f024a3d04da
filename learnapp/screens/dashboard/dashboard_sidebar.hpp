#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/dashboard/dashboard_parts.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

// The dashboard's fixed left column: the brand, the entries that open the guide, the weekly plan
// and the member account, the cloud status, and at the bottom the administrator's entries.
class DashboardSidebar final : public Card {
public:
    explicit DashboardSidebar(const DashboardParts& parts, QWidget* parent = nullptr);

    // The member account and the cloud status.
    void refreshAccount();
    // The counts of the anomalies and of the answers to mark.
    void refreshCounts();

private:
    CloudAccountController& cloud_;
    NavigationController& navigation_;
    GateController& gate_;
    const CurrentStudentViews& views_;
    const SessionLifecycle& session_;
    QPushButton* account_;
    QLabel* cloudStatus_;
    QPushButton* audit_;
    QPushButton* review_;
};

} // namespace learnapp
