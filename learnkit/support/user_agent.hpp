#pragma once

#include <string>

namespace learnkit {

// What this program's HTTP clients send as User-Agent: a browser's leading token, which some hosts
// require before they answer, then the program and the version it is built as.
const std::string& userAgent();

} // namespace learnkit
