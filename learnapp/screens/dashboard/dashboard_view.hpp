#pragma once

#include "learnapp/screens/common/built_in_parts.hpp"
#include "learnapp/screens/dashboard/dashboard_parts.hpp"

#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace learnapp {

class DashboardMetrics;
class DashboardSidebar;
class ExamScopePanel;
class RecentSessions;

// The screen between sessions: the sidebar, and a scrolling column over the start panel. It keeps
// no state; each part follows the components it shows, and only while the screen is on screen.
// Made ahead of need, it can be made a part at a time.
class DashboardView final : public QWidget, public BuiltInParts {
public:
    enum class Making { atOnce, inParts };
    explicit DashboardView(const DashboardParts& parts, QWidget* parent = nullptr, Making making = Making::atOnce);

private:
    QWidget* mainColumn();
    QWidget* intro();
    QWidget* notesRow();
    void followChanges();

    DashboardParts parts_;
    QHBoxLayout* row_;
    QWidget* content_;
    QVBoxLayout* column_;
    QVBoxLayout* startArea_ = nullptr;
    DashboardSidebar* sidebar_ = nullptr;
    DashboardMetrics* metrics_ = nullptr;
    ExamScopePanel* scope_ = nullptr;
    RecentSessions* recent_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace learnapp
