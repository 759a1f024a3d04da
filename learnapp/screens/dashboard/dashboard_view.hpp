#pragma once

#include <QWidget>

class QScrollArea;

namespace learnapp {

class AppModel;
class DashboardMetrics;
class DashboardSidebar;
class ExamScopePanel;
class RecentSessions;

// The screen between sessions: the sidebar, and a scrolling column over the start panel. It keeps
// no state; each part follows the components it shows, and only while the screen is on screen.
class DashboardView final : public QWidget {
public:
    explicit DashboardView(AppModel& model, QWidget* parent = nullptr);

private:
    QWidget* mainColumn();
    QWidget* scrollContent();

    AppModel& model_;
    DashboardSidebar* sidebar_;
    DashboardMetrics* metrics_;
    ExamScopePanel* scope_;
    RecentSessions* recent_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace learnapp
