#include "learnkit/support/user_agent.hpp"

namespace learnkit {

const std::string& userAgent()
{
    static const std::string text = "Mozilla/5.0 FocusDesk/" FOCUSDESK_VERSION;
    return text;
}

} // namespace learnkit
