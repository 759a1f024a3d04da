#pragma once

#include "learnkit/records/audit_event.hpp"
#include "learnkit/support/date.hpp"

#include <cstddef>
#include <optional>

class QWidget;

namespace learnapp {

// One entry of the audit log as the sheet shows it.
struct AuditLogEntry {
    // The practice session the event belongs to, while its record exists.
    struct Session {
        learnkit::Date startedAt;
        std::size_t chapterCount = 0;

        bool operator==(const Session&) const = default;
    };

    learnkit::AuditEvent event;
    std::optional<Session> session;

    bool operator==(const AuditLogEntry&) const = default;
};

// The row of one entry: the kind with its routine or anomaly mark and the time of recording, the
// detail, and the question, session and last-alive lines where they apply.
QWidget* auditLogRow(const AuditLogEntry& entry);

} // namespace learnapp
