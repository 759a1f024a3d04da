#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/dashboard/dashboard_parts.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

// The card under the dashboard that names the next session's lock-down mode and starts it.
class StartPanel final : public Card {
public:
    explicit StartPanel(const DashboardParts& parts, QWidget* parent = nullptr);

private:
    void refresh();

    SessionFlowController& flow_;
    const SessionLifecycle& session_;
    const RecordsController& records_;
    const CourseSelectionController& selection_;
    const SettingsController& settings_;
    QLabel* modeTitle_;
    QLabel* modeDescription_;
    QPushButton* cancel_;
    QPushButton* start_;
};

} // namespace learnapp
