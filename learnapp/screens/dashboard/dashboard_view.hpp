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
// no state; it follows the controller, and only while it is on screen.
class DashboardView final : public QWidget {
public:
    explicit DashboardView(AppModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainColumn();
    QWidget* scrollContent();
    void refresh();

    AppModel& model_;
    DashboardSidebar* sidebar_;
    DashboardMetrics* metrics_;
    ExamScopePanel* scope_;
    RecentSessions* recent_;
    QScrollArea* scroll_ = nullptr;
};

} // namespace learnapp
