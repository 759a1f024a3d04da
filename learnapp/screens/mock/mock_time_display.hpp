#pragma once

#include "learnkit/records/mock_session.hpp"
#include "learnkit/support/date.hpp"

#include <QString>

namespace learnapp {

// What the mock's time display shows at `now`: the time left (whole minutes are not folded into
// hours), or that the paper is handed in; a warning from the last five minutes on.
struct MockTimeDisplay {
    QString text;
    bool warning = false;

    static MockTimeDisplay at(const learnkit::MockSession& mock, learnkit::Date now);
};

} // namespace learnapp
