#include "learnapp/screens/audit/audit_log_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace learnapp {
namespace {

constexpr std::size_t batchSize = 40;

// The visible events, newest first, each with the first session record of its id.
std::vector<AuditLogEntry> entriesOf(const AppModel& model, bool anomaliesOnly)
{
    std::map<learnkit::Uuid, AuditLogEntry::Session> sessions;
    for (const auto& session : model.store().sessions)
        sessions.try_emplace(session.id, AuditLogEntry::Session{session.startedAt, session.chapterIDs.size()});

    std::vector<AuditLogEntry> entries;
    for (auto& event : model.visibleAuditEvents()) {
        if (anomaliesOnly && !learnkit::isAnomaly(event.kind)) continue;
        AuditLogEntry entry{std::move(event), std::nullopt};
        if (entry.event.sessionID)
            if (const auto found = sessions.find(*entry.event.sessionID); found != sessions.end()) entry.session = found->second;
        entries.push_back(std::move(entry));
    }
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

AuditLogView::AuditLogView(AppModel& model, bool anomaliesOnly, QWidget* parent)
    : Card(palette::panel(), 12, parent), model_(model), count_(style::label("audit.count", style::caption(), palette::orange())),
      anomaliesOnly_(style::toggle("audit.anomaliesOnly", QStringLiteral("仅显示异常"), style::ToggleStyle::checkBox)),
      rows_(new QVBoxLayout), empty_(emptyNote())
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

    anomaliesOnly_->setChecked(anomaliesOnly);
    connect(anomaliesOnly_, &QCheckBox::toggled, this, &AuditLogView::refresh);

    auto* list = new QWidget;
    list->setLayout(rows_);
    rows_->setContentsMargins(0, 0, 12, 0); // room for the scroll bar
    rows_->setSpacing(12);
    rows_->addWidget(empty_);
    scroll_ = style::scrollArea("audit.scroll", list);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &AuditLogView::buildMoreIfNeeded);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AuditLogView::buildMoreIfNeeded);

    auto* exportRecords = style::button("audit.export", style::ButtonStyle::bordered);
    exportRecords->setText(QStringLiteral("导出记录（含异常）"));
    connect(exportRecords, &QPushButton::clicked, this, [this] { model_.exportRecords(); });
    auto* close = style::button("audit.close", style::ButtonStyle::prominent);
    close->setText(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, [this] { model_.dismiss(AppModel::Sheet::audit); });
    auto* footer = style::endsRow(exportRecords, close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    column->addLayout(header);
    column->addWidget(explanation);
    column->addWidget(anomaliesOnly_);
    column->addWidget(scroll_, 1);
    column->addLayout(footer);

    connect(&model_, &AppModel::changed, this, &AuditLogView::refresh);
    refresh();
}

void AuditLogView::refresh()
{
    // The count ignores the filter.
    count_->setText(QStringLiteral("%1 条异常").arg(model_.anomalyCount()));

    auto entries = entriesOf(model_, anomaliesOnly_->isChecked());
    if (entries == entries_ && built_ > 0) return;
    entries_ = std::move(entries);
    while (rows_->count() > 1) {
        QLayoutItem* row = rows_->takeAt(1);
        delete row->widget();
        delete row;
    }
    built_ = 0;
    empty_->setVisible(entries_.empty());
    scroll_->verticalScrollBar()->setValue(0);
    buildMoreIfNeeded();
}

void AuditLogView::buildMoreIfNeeded()
{
    const QScrollBar& bar = *scroll_->verticalScrollBar();
    const bool nearEnd = bar.value() >= bar.maximum() - scroll_->viewport()->height();
    if (built_ > 0 && !nearEnd) return;
    const std::size_t end = std::min(entries_.size(), built_ + batchSize);
    for (; built_ < end; ++built_) {
        QWidget* row = auditLogRow(entries_[built_]);
        rows_->addWidget(row);
        row->show(); // the sheet may already be on screen
    }
}

} // namespace learnapp
