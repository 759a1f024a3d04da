#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/cloud/cloud_session.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/date.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace learnkit {

// Everything that is synchronised for a member.
struct CloudSnapshot {
    std::int64_t schemaVersion = 1;
    LearningStore learning;
    std::optional<QuestionBank> bank;

    // Returns the snapshot unchanged, or throws the first failed check's StudyError: the version, ids unique per
    // collection, owners and references, each record's own checks. Repairs nothing.
    const CloudSnapshot& validated() const;
};

template <class V>
void fields(V& v, CloudSnapshot& s)
{
    v("schemaVersion", s.schemaVersion);
    v("learning", s.learning);
    v("bank", s.bank);
}

// A server revision of the member's snapshot; revision 0 has none.
struct CloudRevision {
    std::int64_t revision = 0;
    std::optional<CloudSnapshot> snapshot;
    std::optional<std::string> updatedAt; // the service's text, shown as received
};

template <class V>
void fields(V& v, CloudRevision& r)
{
    v("revision", r.revision);
    v("snapshot", r.snapshot);
    v("updatedAt", r.updatedAt);
}

// One restorable server backup.
struct CloudBackup {
    std::int64_t revision = 0;
    std::string updatedAt;

    bool operator==(const CloudBackup&) const = default;
};

template <class V>
void fields(V& v, CloudBackup& b)
{
    v("revision", b.revision);
    v("updatedAt", b.updatedAt);
}

// What the membership includes.
struct CloudServices {
    bool aiEnabled = false;
    std::string model; // the model to configure for the service's AI proxy

    bool operator==(const CloudServices&) const = default;
};

template <class V>
void fields(V& v, CloudServices& s)
{
    v("aiEnabled", s.aiEnabled);
    v("model", s.model);
}

// The member's records on this machine ("account.json" in the member folder).
struct CloudLocalCache {
    CloudSnapshot snapshot;
    std::optional<CloudRevision> base;
    std::optional<Date> lastSync;
    std::optional<AIConfiguration> aiConfiguration;
    std::optional<bool> conflicted;
};

template <class V>
void fields(V& v, CloudLocalCache& c)
{
    v("snapshot", c.snapshot);
    v("base", c.base);
    v("lastSync", c.lastSync);
    v("aiConfiguration", c.aiConfiguration);
    v("conflicted", c.conflicted);
}

} // namespace learnkit
