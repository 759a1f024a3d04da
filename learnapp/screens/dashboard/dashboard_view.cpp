/*
 * Assembles the dashboard and decides which controller signals redraw which part of it. The
 * constructor registers the building steps with addPart(): the first makes the sidebar, the scroll
 * area and the start area, the next ones append to the scrolling column, and the last adds the
 * start panel and connects the refreshers. The order matters, because later steps use pointers
 * that earlier ones set. After that, followChanges() has tied each group of widgets to the
 * components whose changes affect it.
 */
#include "learnapp/screens/dashboard/dashboard_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/exports/record_exports.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/dashboard/dashboard_metrics.hpp"
#include "learnapp/screens/dashboard/dashboard_sidebar.hpp"
#include "learnapp/screens/dashboard/exam_scope_panel.hpp"
#include "learnapp/screens/dashboard/recent_sessions.hpp"
#include "learnapp/screens/dashboard/start_panel.hpp"
#include "learnapp/screens/learning/learning_overview_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QWidget* headerRow()
{
    auto* title = style::label("dashboard.title", style::font(28, QFont::Bold));
    title->setText(QStringLiteral("你的专注，从这里开始"));
    auto* badgeText = style::label("dashboard.badgeText", style::font(11, QFont::Medium), palette::accent());
    // The version is joined to the text at compile time, so FOCUSDESK_VERSION has to be a string
    // literal.
    badgeText->setText(QStringLiteral("Linux 原生版 · " FOCUSDESK_VERSION));
    // The corner radius is half the badge's height: half of the text plus one vertical margin of
    // 7. A text 16 high gives 8 + 7 = 15 for a badge 30 high. Changing the margins below means
    // changing the 7 here, and the fixed size policy keeps the height that this relies on.
    auto* badge = new Card(palette::faded(palette::accent(), 0.08), badgeText->sizeHint().height() / 2 + 7);
    badge->setObjectName("dashboard.badge");
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* inside = new QHBoxLayout(badge);
    inside->setContentsMargins(12, 7, 12, 7);
    inside->addWidget(badgeText);

    return style::row({title, nullptr, badge});
}

} // namespace

// The parts are copied into a member because the steps below capture this and may run after the
// constructor has returned, when the argument may be gone.
DashboardView::DashboardView(const DashboardParts& parts, QWidget* parent, Making making)
    // The scrolling content is the view's own until its part puts it in the scroll area: a view gone
    // before that frees it too.
    : QWidget(parent), parts_(parts), row_(new QHBoxLayout(this)), content_(new QWidget(this)), column_(new QVBoxLayout(content_))
{
    // Without margins or spacing the sidebar touches the view's edges and the main column lies
    // directly against it.
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    content_->setObjectName("dashboard.content");
    column_->setContentsMargins(34, 34, 34, 34);
    column_->setSpacing(25);

    // Each part joins the styled window on its own, which is most of what making it costs.
    addPart([this] {
        // This step has to come first: mainColumn() puts content_ into the scroll area and sets
        // scroll_ and startArea_, which the last step needs. The sidebar has a fixed width, so the
        // main column gets all the width that is left.
        sidebar_ = new DashboardSidebar(parts_);
        row_->addWidget(sidebar_);
        row_->addWidget(mainColumn(), 1);
    });
    addPart([this] {
        column_->addWidget(headerRow());
        column_->addWidget(intro());
    });
    // No pointer is kept, since followChanges() does not refresh this widget.
    addPart([this] { column_->addWidget(new LearningOverviewView(parts_)); });
    addPart([this] {
        metrics_ = new DashboardMetrics(parts_);
        column_->addWidget(metrics_);
    });
    addPart([this] {
        scope_ = new ExamScopePanel(parts_);
        column_->addWidget(scope_);
    });
    addPart([this] {
        column_->addWidget(notesRow());
        recent_ = new RecentSessions(parts_.views);
        column_->addWidget(recent_);
    });
    addPart([this] {
        // The start panel goes beneath the scroll area, not into the column. The connections come
        // last because the refreshers use the sidebar, metrics, scope, recent-session and scroll
        // pointers, which are null until their steps have run.
        startArea_->addWidget(new StartPanel(parts_));
        followChanges();
    });
    // With Making::inParts the constructor leaves the remaining steps to whoever made the view.
    if (making == Making::atOnce) buildRest();
}

// Creates four refreshers and must run only once, since a second call would create four more. One
// signal may serve several: a changed selection redraws the scope panel through the first and
// recounts the chosen chapters through the last.
void DashboardView::followChanges()
{
    // The session, background work and scope state change often and cost little to show; the
    // figures over the student's history follow only the components they come from.
    (new VisibleRefresh(*this, "dashboard.stateRefresh",
                        [this] {
                            // Qt passes the disabled state on to child widgets, so nothing in the
                            // scrolling column takes input while a session is starting, and the
                            // scope cannot be changed from there.
                            scroll_->setEnabled(!parts_.session.starting());
                            scope_->refresh();
                        }))
        ->followTurns((new TurnChanges(this))
                          ->follow(parts_.session, &SessionLifecycle::changed)
                          .follow(parts_.selection, &CourseSelectionController::changed)
                          .follow(parts_.views, &CurrentStudentViews::changed)
                          .follow(parts_.ai, &AIController::changed)
                          .follow(parts_.navigation, &NavigationController::changed),
                      &TurnChanges::changed)
        .drawAfterShowing();
    (new VisibleRefresh(*this, "dashboard.cloudRefresh", [this] {
        // Both sidebar texts refreshed here come from the cloud controller, so its signal alone is
        // enough.
        sidebar_->refreshAccount();
    }))->follow(parts_.cloud, &CloudAccountController::changed);
    (new VisibleRefresh(*this, "dashboard.recordsRefresh",
                        [this] {
                            // The counts are read from the views, but it is a change of the
                            // records that makes them worth reading again.
                            sidebar_->refreshCounts();
                            recent_->refresh();
                        }))
        ->follow(parts_.records, &RecordsController::changed)
        .drawAfterShowing();
    (new VisibleRefresh(*this, "dashboard.metricsRefresh", [this] { metrics_->refresh(); }))
        ->follow(parts_.records, &RecordsController::changed)
        .follow(parts_.settings, &SettingsController::changed)
        .follow(parts_.selection, &CourseSelectionController::changed)
        .drawAfterShowing();
}

// Builds the right-hand side and sets scroll_ and startArea_ on the way. The start area stays
// empty until the last step fills it.
QWidget* DashboardView::mainColumn()
{
    scroll_ = style::scrollArea("dashboard.scroll", content_);
    // A bar that is always there keeps the column's width the same whether or not the content
    // overflows.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Outside the scroll area: its cancel button stays usable while a start runs.
    auto* start = new QWidget;
    start->setObjectName("dashboard.startArea");
    startArea_ = new QVBoxLayout(start);
    // The side margins of 34 match those of the scrolling column, so the left edges of both line
    // up.
    startArea_->setContentsMargins(34, 20, 34, 20);

    auto* column = new QWidget;
    auto* layout = style::column(column, 0);
    // The stretch gives the scroll area all the height that the start area does not need.
    layout->addWidget(scroll_, 1);
    layout->addWidget(start);
    return column;
}

QWidget* DashboardView::intro()
{
    auto* intro = style::label("dashboard.intro", style::font(14), palette::muted(), true);
    intro->setText(QStringLiteral("选择考试范围，进入专注练习。用每一次作答，了解章节掌握情况。"));
    return intro;
}

QWidget* DashboardView::notesRow()
{
    auto* note = style::label("dashboard.note", style::font(11), palette::muted());
    note->setText(QStringLiteral("练习分数仅计已批改答案，待批改另列；不是官方考试等级。"));
    auto* exportRecords = style::plainButton("dashboard.exportRecords", palette::accent(), style::font(11));
    exportRecords->setText(QStringLiteral("导出学习记录"));
    // The export is asked for only at the click, so this row holds no state and needs no refresh.
    connect(exportRecords, &QPushButton::clicked, this, [this] { parts_.exports.exportRecords(); });
    return style::row({note, nullptr, exportRecords});
}

} // namespace learnapp
