#pragma once

#include "learnapp/screens/audit/audit_log_entry.hpp"
#include "learnapp/screens/common/card.hpp"

#include <cstddef>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace learnapp {

class AppModel;

// The audit log of the current student, newest first, optionally only its anomalies. It changes
// no record: besides closing, it only exports the records.
class AuditLogView final : public Card {
public:
    AuditLogView(AppModel& model, bool anomaliesOnly, QWidget* parent = nullptr);

private:
    void refresh();
    // Rows are built a batch at a time as the list is scrolled towards its end.
    void buildMoreIfNeeded();

    AppModel& model_;
    QLabel* count_;
    QCheckBox* anomaliesOnly_;
    QScrollArea* scroll_;
    QVBoxLayout* rows_;
    QWidget* empty_;
    std::vector<AuditLogEntry> entries_;
    std::size_t built_ = 0;
};

} // namespace learnapp
