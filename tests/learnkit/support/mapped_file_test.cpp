/*
 * Checks a file mapping against the bytes written to disk, before and after pages are given back
 * and after a move, and then tries an empty file and paths that cannot be mapped.
 */
#include "learnkit/support/mapped_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace learnkit {
namespace {

namespace fs = std::filesystem;

fs::path freshFolder()
{
    // The process id keeps test processes running at the same time in separate folders; the
    // removal below clears what an earlier process with the same id left.
    auto folder = fs::temp_directory_path() / ("mapped-file-test-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Pages given back are read from the file again: the text stays whole while the mapping lives.
TEST(MappedFile, ReadsTheFileAndKeepsItsTextWholeAfterGivingPagesBack)
{
    const auto folder = freshFolder();
    std::string bytes;
    for (int i = 0; bytes.size() < (std::size_t{1} << 20); ++i) bytes += "line " + std::to_string(i) + "\n";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is mapped.
    std::ofstream(folder / "big.json", std::ios::binary) << bytes;
    std::ofstream(folder / "empty.json").close();

    MappedFile file(folder / "big.json");
    ASSERT_EQ(file.text(), bytes);
    for (const std::size_t at : {std::size_t{10}, bytes.size() / 3, bytes.size() / 3, bytes.size() / 2, bytes.size()}) {
        file.release(file.text().data() + at);
        EXPECT_EQ(file.text(), bytes) << "after giving back up to " << at;
    }
    file.release(nullptr); // outside the text: nothing happens
    EXPECT_EQ(file.text(), bytes);

    MappedFile moved(std::move(file));
    EXPECT_EQ(moved.text(), bytes);
    EXPECT_TRUE(file.text().empty());

    EXPECT_TRUE(MappedFile(folder / "empty.json").text().empty());
    EXPECT_THROW(MappedFile{folder / "missing.json"}, std::system_error);
    EXPECT_THROW(MappedFile{folder}, std::system_error); // a folder
    fs::remove_all(folder);
}

} // namespace
} // namespace learnkit
