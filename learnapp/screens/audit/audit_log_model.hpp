#pragma once

#include "learnapp/screens/audit/audit_log_entry.hpp"
#include "learnapp/screens/common/keyed_rows_model.hpp"

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace learnapp {

// The audit log's entries as rows, in the order given (the sheet gives them newest first). The
// display text is the event's detail; the other parts of a row have roles of their own, absent
// where a row has no such line.
class AuditLogModel final : public KeyedRowsModel<AuditLogEntry, QAbstractListModel> {
public:
    enum Role {
        titleRole = Qt::UserRole + 1, // the kind's title
        timeRole,                     // when it was recorded
        symbolRole,                   // the routine or anomaly mark; Qt::ForegroundRole is its colour
        questionRole,                 // "题目 ID：…"
        sessionRole,                  // "关联练习：… · N 个章节"
        discoveryRole,                // that the time shown is when the event was found
        lastAliveRole,                // "最后活动记录：…"
    };

    explicit AuditLogModel(QObject* parent = nullptr);

    // The row of the event `id`; -1 when it is not listed.
    int rowOf(const learnkit::Uuid& id) const;

    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string keyOf(const AuditLogEntry& entry) const override;
};

} // namespace learnapp
