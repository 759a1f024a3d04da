#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace testsupport {

// The permission bits of a file or folder (links followed).
inline unsigned modeOf(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

} // namespace testsupport
