/*
 * Turns audit log entries into the texts, colours and symbol names a list view asks for by role.
 * data() answers the roles that each row can fill and passes the others to line(), which returns
 * an invalid QVariant where the entry lacks that part. keyOf() and rowOf() both go by the event's
 * id, so a row can be found again after the list was updated.
 */
#include "learnapp/screens/audit/audit_log_model.hpp"

#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"

namespace learnapp {
namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Found at the next launch: when the session really stopped is unknown.
bool detectedAfterwards(learnkit::AuditKind kind)
{
    return kind == learnkit::AuditKind::unexpectedExitDetected || kind == learnkit::AuditKind::deviceRebootDetected;
}

// A case with nothing to show breaks out to the empty QVariant at the end. Roles unknown to the
// model end there too, which leaves Qt its defaults.
QVariant line(const AuditLogEntry& entry, int role)
{
    const auto& event = entry.event;
    switch (role) {
    case AuditLogModel::questionRole:
        if (event.questionID) return QStringLiteral("题目 ID：") + QString::fromStdString(*event.questionID);
        break;
    case AuditLogModel::sessionRole:
        if (entry.session)
            return QStringLiteral("关联练习：%1 · %2 个章节")
                .arg(dateTimeText(entry.session->startedAt, TimeStyle::shortened), QString::number(entry.session->chapterCount));
        break;
    case AuditLogModel::discoveryRole:
        if (detectedAfterwards(event.kind)) return QStringLiteral("上方时间为发现时间，无法确定实际中断时刻。");
        break;
    case AuditLogModel::lastAliveRole:
        // Both conditions count: a routine event gets no such line even if it carries the time,
        // and a detected one without the time gets only the discovery line.
        if (detectedAfterwards(event.kind) && event.lastKnownAliveAt)
            return QStringLiteral("最后活动记录：") + dateTimeText(*event.lastKnownAliveAt, TimeStyle::standard);
        break;
    default: break;
    }
    return {};
}

} // namespace

AuditLogModel::AuditLogModel(QObject* parent) : KeyedRowsModel(parent) {}

int AuditLogModel::rowOf(const learnkit::Uuid& id) const
{
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].event.id == id) return static_cast<int>(i);
    return -1;
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has no row behind it, so it is turned away before rowAt() looks one up.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& entry = rowAt(index);
    const bool anomaly = learnkit::isAnomaly(entry.event.kind);
    switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(entry.event.detail);
    case Qt::ForegroundRole: return anomaly ? palette::orange() : palette::accent();
    case titleRole: return fromView(learnkit::title(entry.event.kind));
    case timeRole: return dateTimeText(entry.event.recordedAt, TimeStyle::standard);
    case symbolRole: return anomaly ? QStringLiteral("exclamationmark.circle") : QStringLiteral("checkmark.circle");
    default: return line(entry, role);
    }
}

std::string AuditLogModel::keyOf(const AuditLogEntry& entry) const { return entry.event.id.string(); }

} // namespace learnapp
