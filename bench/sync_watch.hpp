#pragma once

#include "bench/member_figures.hpp"

#include <QObject>

#include <optional>
#include <vector>

namespace learnapp {
class CloudAccountController;
}

namespace benchfixture {

// The member's sync cycles as the account shows them: each from the account turning busy with the
// sync's status to the account no longer busy, with the status it ended on. Main thread.
class SyncWatch final : public QObject {
public:
    explicit SyncWatch(const learnapp::CloudAccountController& cloud);

    const std::vector<MemberFigures::Sync>& syncs() const { return syncs_; }
    // The cycles begun at or after `since` that are over.
    int overSince(WalkClock::time_point since) const;

private:
    void changed();

    const learnapp::CloudAccountController& cloud_;
    std::optional<WalkClock::time_point> running_;
    std::vector<MemberFigures::Sync> syncs_;
};

} // namespace benchfixture
