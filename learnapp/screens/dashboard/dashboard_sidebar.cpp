/*
 * Builds a narrow column of entries and keeps four changing texts in it. The constructor makes all
 * the widgets and connects the clicks, but leaves the account, audit, review and cloud status
 * texts unset. refreshAccount() and refreshCounts() fill those from the cloud controller and the
 * views, so each has to run before its texts appear. Clicks go to the navigation controller for a
 * sheet, to the cloud controller for the account, or to the gate controller for review and
 * settings.
 */
#include "learnapp/screens/dashboard/dashboard_sidebar.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// A borderless entry as wide as the column, its symbol before its title.
QPushButton* entry(const char* objectName, const QString& title, const QString& symbol, const QColor& colour)
{
    auto* button = style::plainButton(objectName, colour, style::font(13));
    button->setText(title);
    button->setIcon(icons::icon(symbol, colour, 15));
    button->setIconSize(QSize(15, 15));
    // A long member name is cut at the column's edge instead of widening it.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

// Stacks the items in a bare layout without a widget of its own. The items have no parent at this
// point; Qt gives them one when the layout is added to the sidebar's column.
QVBoxLayout* group(int spacing, std::initializer_list<QWidget*> items)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(spacing);
    for (QWidget* item : items) column->addWidget(item);
    return column;
}

// The administrator's entries do nothing while a session runs or starts; the entries stay enabled.
bool idle(const SessionLifecycle& session) { return !session.running() && !session.starting(); }

QWidget* brandRow()
{
    auto* name = style::label("dashboard.brand", style::font(21, QFont::Bold));
    name->setText(QStringLiteral("FocusDesk"));
    auto* symbol = icons::symbol("dashboard.brandSymbol", "square.stack.3d.up.fill", palette::accent(), 20);
    auto* brand = style::row({symbol, name, nullptr}, 10);
    // The 22 below the brand adds to the column's spacing of 30, so the section marker starts 52
    // beneath it.
    brand->layout()->setContentsMargins(0, 0, 0, 22);
    return brand;
}

// Only looks like an entry: nothing is connected to it, so a click on it does nothing here.
QWidget* sectionMarker()
{
    auto* marker = new Card(palette::faded(palette::accent(), 0.08), 12);
    marker->setObjectName("dashboard.section");
    auto* title = style::label("dashboard.sectionTitle", style::font(14, QFont::DemiBold), palette::accent());
    title->setText(QStringLiteral("学习工作台"));
    auto* row = new QHBoxLayout(marker);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(8);
    row->addWidget(icons::symbol("dashboard.sectionSymbol", "square.grid.2x2.fill", palette::accent(), 14));
    row->addWidget(title);
    // The stretch takes the spare width and keeps the symbol and the title together at the left.
    row->addStretch(1);
    return marker;
}

QWidget* motto()
{
    auto* heading = style::label("dashboard.mottoTitle", style::font(13), palette::muted());
    heading->setText(QStringLiteral("为专注学习而设计"));
    auto* text = style::label("dashboard.motto", style::font(12), palette::muted(), true);
    text->setText(QStringLiteral("一次只做一件事。\n每一道题，都看见进步。"));

    auto* block = new QWidget;
    auto* column = style::column(block, 10);
    auto* symbol = icons::symbol("dashboard.mottoSymbol", "lock.shield", palette::muted(), 15);
    column->addWidget(style::row({symbol, heading, nullptr}, 6));
    column->addWidget(text);
    return block;
}

} // namespace

// The account, audit and review entries are members with an empty title because their texts depend
// on state. The guide, schedule and settings entries have fixed titles, so they stay local to the
// constructor.
DashboardSidebar::DashboardSidebar(const DashboardParts& parts, QWidget* parent)
    : Card(palette::faded(palette::panel(), 0.6), 0, parent), cloud_(parts.cloud), navigation_(parts.navigation),
      gate_(parts.gate), views_(parts.views), session_(parts.session),
      account_(entry("dashboard.account", QString(), "person.crop.circle", palette::accent())),
      cloudStatus_(style::label("dashboard.cloudStatus", style::caption(), palette::muted(), true)),
      audit_(entry("dashboard.audit", QString(), "exclamationmark.shield", palette::muted())),
      review_(entry("dashboard.review", QString(), "pencil.and.list.clipboard", palette::muted()))
{
    setObjectName("dashboard.sidebar");
    // The width of 224 less the two side margins of 26 leaves at most 172 for an entry.
    setFixedWidth(224);

    auto* guide = entry("dashboard.guide", QStringLiteral("学习使用指南"), "book.closed", palette::accent());
    // Passing this as the context object ends the connection when the sidebar is destroyed, so the
    // lambda cannot run without it. The other connections here do the same.
    connect(guide, &QPushButton::clicked, this, [this] { navigation_.present(NavigationController::Sheet::studyGuide); });
    auto* schedule = entry("dashboard.schedule", QStringLiteral("六科与周末计划"), "calendar.badge.clock", palette::accent());
    connect(schedule, &QPushButton::clicked, this, [this] { navigation_.present(NavigationController::Sheet::studySchedule); });
    connect(account_, &QPushButton::clicked, this, [this] { cloud_.openCloudAccount(); });

    connect(audit_, &QPushButton::clicked, this, [this] {
        // The session is asked at the moment of the click, so the sidebar needs no refresh when a
        // session starts or ends.
        if (idle(session_)) navigation_.present(NavigationController::Sheet::audit);
    });
    // This entry and the settings entry open no sheet themselves; they name the gate they want and
    // leave the rest to the gate controller.
    connect(review_, &QPushButton::clicked, this, [this] { gate_.openEntry(GateController::Gate::review); });
    auto* settings = entry("dashboard.settings", QStringLiteral("管理员设置"), "slider.horizontal.3", palette::muted());
    connect(settings, &QPushButton::clicked, this, [this] { gate_.openEntry(GateController::Gate::settings); });

    auto* tagline = style::label("dashboard.tagline", style::font(12), palette::muted());
    tagline->setText(QStringLiteral("练习 · 反馈 · 掌握"));

    // The entries of each group sit closer than the column's items, so the column fits the
    // window's smallest height.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(30);
    column->addWidget(brandRow());
    column->addWidget(sectionMarker());
    column->addWidget(tagline);
    column->addLayout(group(14, {guide, schedule, account_}));
    column->addWidget(cloudStatus_);
    // The stretch takes the spare height and so holds the motto and the administrator's entries at
    // the bottom.
    column->addStretch(1);
    column->addWidget(motto());
    column->addLayout(group(14, {audit_, review_, settings}));
}

void DashboardSidebar::refreshAccount()
{
    // The session is tested before it is read: without a member the entry shows the invitation to
    // sign in instead of a name.
    const auto& member = cloud_.cloudSession();
    account_->setText(member ? QString::fromStdString(member->account.username) : QStringLiteral("会员登录与云端备份"));
    cloudStatus_->setText(QString::fromStdString(cloud_.cloudStatus()));
}

// Rebuilds each title as a whole, caption and count together. With 3 reviewable answers, for
// example, the second entry reads "批改与复核 · 3".
void DashboardSidebar::refreshCounts()
{
    audit_->setText(QStringLiteral("异常记录 · %1").arg(views_.anomalyCount()));
    review_->setText(QStringLiteral("批改与复核 · %1").arg(views_.answerTally().reviewable));
}

} // namespace learnapp
