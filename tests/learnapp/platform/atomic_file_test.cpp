#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/mapped_data_file.hpp"
#include "support/file_mode.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace learnapp;
using testsupport::modeOf;

namespace {

std::size_t entriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(AtomicFile, WritesPrivatelyAndReplaces)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto file = folder / "learning.json";

    EXPECT_EQ(readFileIfPresent(file), std::nullopt);
    writeFileAtomically(file, "first");
    writeFileAtomically(file, std::string("second\0x", 8));
    EXPECT_EQ(readFileIfPresent(file), std::string("second\0x", 8));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(entriesIn(folder), 1u);
}

TEST(AtomicFile, APreparedFileReplacesTheTargetOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto file = folder / "account.json";
    writeFileAtomically(file, "old");
    const auto writeText = [&](std::string text) {
        return prepareFileReplacement(file, [&](int fd) { writeBytes(fd, text, file); });
    };

    {
        auto dropped = writeText("never");
        EXPECT_EQ(readFileIfPresent(file), "old");
        EXPECT_EQ(entriesIn(folder), 2u);
    }
    EXPECT_EQ(readFileIfPresent(file), "old");
    EXPECT_EQ(entriesIn(folder), 1u);

    auto prepared = writeText("new");
    auto moved = std::move(prepared);
    EXPECT_EQ(readFileIfPresent(file), "old");
    EXPECT_EQ(moved.digest(), learnkit::sha256("new"));
    const auto written = moved.commit();
    EXPECT_EQ(readFileIfPresent(file), "new");
    EXPECT_EQ(written.identity.size, 3u);
    EXPECT_EQ(written.digest, learnkit::sha256("new"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(entriesIn(folder), 1u);
    EXPECT_THROW(moved.commit(), FileError);
}

TEST(AtomicFile, FailedWriteKeepsNothingHalfWritten)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    // A non-empty directory in place of the file: no permission bit that root could ignore.
    const auto file = folder / "learning.json";
    fs::create_directories(file / "inner");

    try {
        writeFileAtomically(file, "data");
        FAIL() << "the write went through";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("learning.json"), std::string::npos);
    }
    EXPECT_EQ(entriesIn(folder), 1u); // no temporary file left behind
    EXPECT_THROW(readFileIfPresent(file), FileError);
    EXPECT_THROW(writeFileAtomically(folder / "missing" / "x.json", "data"), FileError);
}

TEST(DataFolders, CreatesMissingFoldersPrivately)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const auto nested = root / "FocusDesk" / "accounts" / "abc";

    createPrivateFolders(nested);
    EXPECT_EQ(modeOf(root / "FocusDesk"), 0700u);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_NO_THROW(createPrivateFolders(nested)); // existing is fine

    std::ofstream(root / "plain") << "x";
    EXPECT_THROW(createPrivateFolders(root / "plain"), FileError);
    EXPECT_THROW(createPrivateFolders(root / "plain" / "below"), FileError);
}

TEST(DataFolders, DefaultIsInTheDataHome)
{
    QTemporaryDir dir;
    const auto previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const auto folder = defaultDataFolder();
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);

    EXPECT_EQ(folder, fs::path(dir.path().toStdString()) / "FocusDesk");
}

namespace {

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t temporaryFilesIn(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (isTemporaryFileName(entry.path().filename().string())) ++count;
    return count;
}

} // namespace

TEST(AtomicFile, DataFilesAreReadOnlyWhenRegularAndOwnedAndNeverWaitOnOtherKinds)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    std::ofstream(folder / "real.json") << "{}";
    fs::create_symlink(folder / "real.json", folder / "link.json");
    fs::create_symlink("/dev/zero", folder / "endless.json");
    ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.json");
    std::ofstream(folder / "huge.json").close();
    fs::resize_file(folder / "huge.json", 64 << 20); // sparse: nothing written

    const std::pair<const char*, const char*> refused[] = {
        {"link.json", "符号链接"},      {"endless.json", "符号链接"}, {"fifo.json", "不是普通文件"},
        {"folder.json", "folder.json"}, {"huge.json", "超过 16 MB"},
    };
    for (const auto& [name, reason] : refused) {
        try {
            readFileIfPresent(folder / name, 16 << 20);
            ADD_FAILURE() << name << " was read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << name << ": " << e.what();
        }
        try {
            mapFileIfPresent(folder / name, 16 << 20);
            ADD_FAILURE() << name << " was mapped";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << name << " mapped: " << e.what();
        }
    }
    EXPECT_EQ(readAll(folder / "real.json"), "{}");
    EXPECT_EQ(mapFileIfPresent(folder / "real.json")->text(), "{}");
    EXPECT_FALSE(mapFileIfPresent(folder / "missing.json"));
    // A user's choice may be a link; it is still never a FIFO.
    EXPECT_EQ(readFileUpTo(folder / "link.json", 10), "{}");
    EXPECT_THROW(readFileUpTo(folder / "fifo.json", 10), FileError);
}

TEST(AtomicFile, DataFileOthersMayWriteIsMadePrivateAndOneOfAnotherUserIsRefused)
{
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "learning.json";
    std::ofstream(file) << "{}";
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    EXPECT_EQ(readFileIfPresent(file), "{}");
    EXPECT_EQ(modeOf(file), 0600u);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    ASSERT_EQ(::chown(file.c_str(), 4321, 4321), 0);
    EXPECT_THROW(readFileIfPresent(file), FileError);
}

TEST(AtomicFile, StaleTemporaryFilesAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    for (const char* name : {".learning.json.a1B2c3", ".account.json.ZZZZZZ", ".bank.json.000000", ".0580.pdf.Ab12Cd"})
        std::ofstream(folder / name) << "partial";
    const char* kept[] = {"learning.json",     ".learning.json.abc",    ".learning.json.abcdefg", "learning.json.abcdef",
                          ".notes.txt.abcdef", ".learning.json.ab-def", ".json.abcdef",           ".pdf.abcdef"};
    for (const char* name : kept) std::ofstream(folder / name) << "keep";
    fs::create_directory(folder / ".folder.json.abcdef");
    std::ofstream(folder / "outside") << "keep";
    fs::create_symlink(folder / "outside", folder / ".link.json.abcdef");

    EXPECT_EQ(removeStaleTemporaryFiles(folder), 4u);
    for (const char* name : kept) EXPECT_EQ(readAll(folder / name), "keep") << name;
    EXPECT_TRUE(fs::is_directory(folder / ".folder.json.abcdef"));
    EXPECT_TRUE(fs::is_symlink(folder / ".link.json.abcdef"));
    EXPECT_EQ(readAll(folder / "outside"), "keep");
    EXPECT_EQ(removeStaleTemporaryFiles(folder), 0u);
}

TEST(AtomicFile, SaveKilledMidwayLeavesATemporaryFileTheNextCleanUpRemoves)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto file = folder / "learning.json";
    const std::string big(32 << 20, 'x');
    writeFileAtomically(file, "old");

    bool caught = false;
    for (int attempt = 0; attempt < 100 && !caught; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) writeFileAtomically(file, big);
        }
        for (int wait = 0; wait < 200000 && temporaryFilesIn(folder) == 0; ++wait) ::usleep(100);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        caught = temporaryFilesIn(folder) > 0;
        const auto content = readAll(file);
        EXPECT_TRUE(content == "old" || content == big); // never torn
    }
    ASSERT_TRUE(caught) << "no kill landed inside a save";
    EXPECT_GE(removeStaleTemporaryFiles(folder), 1u);
    EXPECT_EQ(temporaryFilesIn(folder), 0u);
}

TEST(AtomicFile, SaveThatFailsWhileWritingRemovesItsTemporaryFile)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A full disk, as far as this process is concerned.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            writeFileAtomically(folder / "learning.json", std::string(4096, 'x'));
            ::_exit(1);
        } catch (const FileError&) {
            ::_exit(0);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write went through";
    EXPECT_EQ(entriesIn(folder), 0u);
}

TEST(DataFolders, FolderOthersMayWriteIsMadePrivateAndOneOfAnotherUserIsRefused)
{
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / "FocusDesk";
    createPrivateFolders(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    securePrivateFolder(folder);
    EXPECT_EQ(modeOf(folder), 0700u);

    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
    ASSERT_EQ(::chown(folder.c_str(), 4321, 4321), 0);
    EXPECT_THROW(securePrivateFolder(folder), FileError);
}
