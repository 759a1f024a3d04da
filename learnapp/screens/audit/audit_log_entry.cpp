/*
 * Builds the widget for one audit log entry: a heading line, the detail, and then the notes that
 * apply to the event. The texts are copied into labels while it is built, so the widget does not
 * follow later changes to the entry.
 */
#include "learnapp/screens/audit/audit_log_entry.hpp"

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// A string_view need not end in a null character, so its length is passed along.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Found at the next launch: when the session really stopped is unknown.
bool detectedAfterwards(learnkit::AuditKind kind)
{
    return kind == learnkit::AuditKind::unexpectedExitDetected || kind == learnkit::AuditKind::deviceRebootDetected;
}

// The layout is returned without a parent. Adding it to the row's column makes its labels children
// of the row. One anomaly check picks both colour and symbol, so the two always agree.
QLayout* headingRow(const learnkit::AuditEvent& event)
{
    const bool anomaly = learnkit::isAnomaly(event.kind);
    const QColor colour = anomaly ? palette::orange() : palette::accent();
    auto* title = style::label("audit.rowTitle", style::font(14, QFont::DemiBold), colour);
    title->setText(fromView(learnkit::title(event.kind)));
    auto* time = style::label("audit.rowTime", style::caption(), palette::muted());
    time->setText(dateTimeText(event.recordedAt, TimeStyle::standard));

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(icons::symbol("audit.rowSymbol", anomaly ? "exclamationmark.circle" : "checkmark.circle", colour, 14));
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(time);
    return row;
}

} // namespace

// The row has no parent when it is returned, so the caller must put it into a layout or delete it.
// The question and session notes appear only when the entry has those values.
QWidget* auditLogRow(const AuditLogEntry& entry)
{
    const auto& event = entry.event;
    auto* row = new Card(palette::canvas(), 12);
    row->setObjectName("audit.row");

    auto* detail = style::label("audit.rowDetail", style::font(12), Qt::white, true);
    detail->setText(QString::fromStdString(event.detail));

    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(9);
    column->addLayout(headingRow(event));
    column->addWidget(detail);
    if (event.questionID)
        column->addWidget(
            style::note("audit.rowQuestion", QStringLiteral("题目 ID：") + QString::fromStdString(*event.questionID)));
    if (entry.session)
        column->addWidget(style::note("audit.rowSession", QStringLiteral("关联练习：%1 · %2 个章节")
                                                              .arg(dateTimeText(entry.session->startedAt, TimeStyle::shortened),
                                                                   QString::number(entry.session->chapterCount))));
    // For these kinds the heading shows when the interruption was discovered, so a note says that
    // the actual moment is unknown. The last recorded activity is added inside this branch only;
    // for other kinds it is not shown even if the event has one.
    if (detectedAfterwards(event.kind)) {
        column->addWidget(style::note("audit.rowNote", QStringLiteral("上方时间为发现时间，无法确定实际中断时刻。")));
        if (event.lastKnownAliveAt)
            column->addWidget(
                style::note("audit.rowLastAlive",
                            QStringLiteral("最后活动记录：") + dateTimeText(*event.lastKnownAliveAt, TimeStyle::standard)));
    }
    return row;
}

} // namespace learnapp
