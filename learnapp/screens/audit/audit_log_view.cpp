/*
 * Builds the audit sheet and keeps its list up to date with the records. entriesOf() joins the
 * visible events with their practice sessions and hands the result to the model; refresh() puts it
 * on screen, together with the anomaly count and either the list or the empty note. It runs once
 * at construction, whenever the filter box is toggled, and through VisibleRefresh when the records
 * change. While the user has scrolled down, refresh() notes the top row before the update and
 * scrolls back to it afterwards.
 */
#include "learnapp/screens/audit/audit_log_view.hpp"

#include "learnapp/controller/exports/record_exports.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/audit/audit_log_delegate.hpp"
#include "learnapp/screens/audit/audit_log_model.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace learnapp {
namespace {

// The visible events, newest first, each with the first session record of its id.
std::vector<AuditLogEntry> entriesOf(const AuditLogView::Parts& parts, bool anomaliesOnly)
{
    // Indexed by id once, so that the loop over the events does not search the whole store for
    // each of them.
    std::map<learnkit::Uuid, AuditLogEntry::Session> sessions;
    // try_emplace leaves an id that is already present alone, so of two records with the same id
    // the earlier one in the store counts.
    for (const auto& session : parts.records.store().sessions)
        sessions.try_emplace(session.id, AuditLogEntry::Session{session.startedAt, session.chapterIDs.size()});

    std::vector<AuditLogEntry> entries;
    for (auto& event : parts.views.visibleAuditEvents()) {
        if (anomaliesOnly && !learnkit::isAnomaly(event.kind)) continue;
        AuditLogEntry entry{std::move(event), std::nullopt};
        // The id is read from entry.event because `event` has been moved from by now. An event
        // whose session record is gone keeps an empty session, and the model then has no session
        // line for it.
        if (entry.event.sessionID)
            if (const auto found = sessions.find(*entry.event.sessionID); found != sessions.end()) entry.session = found->second;
        entries.push_back(std::move(entry));
    }
    // This gives newest first only as long as visibleAuditEvents() yields the oldest first.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

QWidget* emptyNote()
{
    auto* note = new QWidget;
    note->setObjectName("audit.empty");
    auto* text = style::label("audit.emptyText", style::font(13), palette::muted());
    text->setText(QStringLiteral("暂无符合条件的记录"));
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 80, 0, 80);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(icons::symbol("audit.emptySymbol", "checkmark.shield", palette::muted(), 14));
    row->addWidget(text);
    row->addStretch(1);
    return note;
}

} // namespace

AuditLogView::AuditLogView(const Parts& parts, bool anomaliesOnly, QWidget* parent)
    : Card(palette::panel(), 12, parent), parts_(parts), count_(style::label("audit.count", style::caption(), palette::orange())),
      anomaliesOnly_(style::toggle("audit.anomaliesOnly", QStringLiteral("仅显示异常"), style::ToggleStyle::checkBox)),
      entries_(new AuditLogModel(this)), list_(new QListView), empty_(emptyNote())
{
    setObjectName("audit");
    setFixedSize(700, 640);
    setOutline(palette::faded(Qt::white, 0.1));

    auto* title = style::label("audit.title", style::font(24, QFont::Bold));
    title->setText(QStringLiteral("会话与异常记录"));
    auto* header = style::endsRow(title, count_);

    auto* explanation = style::label("audit.explanation", style::font(12), palette::muted(), true);
    explanation->setText(QStringLiteral("展示当前学生的会话记录，切换和中断不自动判定违规。"
                                        "未正常结束的会话会在下次启动时补记，并自行恢复学习。"));

    // Set before the signal is connected, so the starting value does not set off a refresh while
    // the list has no model yet.
    anomaliesOnly_->setChecked(anomaliesOnly);
    // refresh() tries to hold the row at the top in place. After a change of filter the list is a
    // different one, so the view goes back to its start.
    connect(anomaliesOnly_, &QCheckBox::toggled, this, [this] {
        refresh();
        list_->scrollToTop();
    });

    list_->setObjectName("audit.list");
    list_->setModel(entries_);
    // The view does not take ownership of its delegate, so the delegate gets the list as its
    // parent.
    list_->setItemDelegate(new AuditLogDelegate(list_));
    list_->setResizeMode(QListView::Adjust);
    // With this mode the scroll bar counts pixels, so refresh() treats a list moved by a part of
    // its first row as scrolled.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    auto* exportRecords = style::button("audit.export", style::ButtonStyle::bordered);
    exportRecords->setText(QStringLiteral("导出记录（含异常）"));
    connect(exportRecords, &QPushButton::clicked, this, [this] { parts_.exports.exportRecords(); });
    auto* close = style::button("audit.close", style::ButtonStyle::prominent);
    close->setText(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, [this] { parts_.navigation.dismiss(NavigationController::Sheet::audit); });
    auto* footer = style::endsRow(exportRecords, close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    column->addLayout(header);
    column->addWidget(explanation);
    column->addWidget(anomaliesOnly_);
    // The note and the list have the same stretch and refresh() shows just one of them, so the
    // visible one takes the free height and the footer stays at the bottom.
    column->addWidget(empty_, 1, Qt::AlignTop);
    column->addWidget(list_, 1);
    column->addLayout(footer);

    (new VisibleRefresh(*this, "audit.refresh", [this] { refresh(); }))
        ->follow(parts_.records, &RecordsController::changed)
        .drawNow();
}

void AuditLogView::refresh()
{
    // The count ignores the filter.
    count_->setText(QStringLiteral("%1 条异常").arg(parts_.views.anomalyCount()));

    // The row at the top stays there unless the list is at its start, where new events appear.
    std::optional<learnkit::Uuid> top;
    // This has to happen before update(), as the index under the corner would belong to the new
    // rows afterwards. The event's id is kept rather than the row number: if two events join above
    // row 5, the same event is then at row 7.
    if (list_->verticalScrollBar()->value() > 0)
        if (const auto index = list_->indexAt(QPoint(1, 1)); index.isValid())
            top = entries_->rows()[static_cast<std::size_t>(index.row())].event.id;
    entries_->update(entriesOf(parts_, anomaliesOnly_->isChecked()));
    // The event may have left the list, for instance when only anomalies are shown now. rowOf()
    // then gives -1 and nothing is scrolled here.
    if (top)
        if (const int row = entries_->rowOf(*top); row >= 0)
            list_->scrollTo(entries_->index(row), QAbstractItemView::PositionAtTop);
    empty_->setVisible(entries_->rowCount() == 0);
    list_->setVisible(entries_->rowCount() > 0);
}

} // namespace learnapp
