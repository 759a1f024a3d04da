#pragma once

#include "learnkit/records/audit_event.hpp"
#include "learnkit/support/date.hpp"

#include <cstddef>
#include <optional>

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

} // namespace learnapp
