/*
 * Turns a session's deadline and the current time into the text and warning flag of the countdown.
 */
#include "learnapp/screens/mock/mock_time_display.hpp"

#include "learnapp/screens/common/whole_number.hpp"

#include <algorithm>

namespace learnapp {

MockTimeDisplay MockTimeDisplay::at(const learnkit::MockSession& mock, learnkit::Date now)
{
    const auto seconds = wholeNumber(mock.deadline - now);
    MockTimeDisplay display;
    // At 300 seconds, "05:00", there is no warning yet; at 299 there is.
    display.warning = seconds <= 299;
    if (mock.completedAt) {
        display.text = QStringLiteral("已交卷");
        return display;
    }
    // Past the deadline the display holds at "00:00"; 4505 seconds give "75:05".
    const auto left = std::max<std::int64_t>(seconds, 0);
    display.text = QStringLiteral("剩余 %1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0'));
    return display;
}

} // namespace learnapp
