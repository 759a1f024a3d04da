#include "learnapp/screens/dashboard/recent_sessions.hpp"

#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/dashboard/recent_session_list.hpp"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace learnapp {
namespace {

constexpr int rowHeight = 28;

} // namespace

RecentSessions::RecentSessions(const CurrentStudentViews& views, QWidget* parent)
    : Card(palette::panel(), 14, parent), views_(views), sessions_(new RecentSessionList(this)), table_(new QTableView)
{
    setObjectName("dashboard.recentSessions");
    auto* title = style::label("dashboard.recentTitle", style::font(15, QFont::DemiBold));
    title->setText(QStringLiteral("最近练习"));

    table_->setObjectName("dashboard.recentSessionList");
    table_->setModel(sessions_);
    // A plain list of lines on the card: no grid, headers, frame, selection or scrolling.
    table_->setShowGrid(false);
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setStyleSheet(QStringLiteral("QTableView { background: transparent; } QTableView::item { padding: 0 6px 0 0; }"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(table_);
}

void RecentSessions::refresh()
{
    const auto sessions = views_.studentSessions();
    setVisible(!sessions.empty());
    sessions_->show(sessions);
    table_->setFixedHeight(sessions_->rowCount() * rowHeight);
}

} // namespace learnapp
