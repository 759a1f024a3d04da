#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

// What a shell command writes on its standard output (its errors go where the test's go).
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

} // namespace testsupport
