// Folders of the data folder that are symbolic links are refused, never followed: nothing is written
// into, created in or made private at the place they point to. And the syllabus cache follows the
// data folder's rules for its folder and files.
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/cloud/cloud_files.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/syllabus_folder.hpp"
#include "support/file_mode.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace learnapp;
using testsupport::modeOf;

namespace {

std::string failure(const std::function<void()>& use)
{
    try {
        use();
        return "no failure";
    } catch (const FileError& e) {
        return e.what();
    }
}

struct Folders {
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString()) / "FocusDesk";
    fs::path elsewhere = fs::path(dir.path().toStdString()) / "elsewhere";
    fs::path member
        = accountDirectory(root, "https://cloud.example", {*learnkit::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "m"});

    Folders()
    {
        createPrivateFolders(root);
        fs::create_directory(elsewhere);
        fs::permissions(elsewhere, fs::perms(0755));
    }
};

} // namespace

TEST(DataFolderLinks, ALinkedFolderIsRefusedAndWhatItPointsToIsLeftAlone)
{
    struct Case {
        const char* name;
        std::function<fs::path(const Folders&)> link; // where the link to `elsewhere` goes
        std::function<void(const Folders&)> use;
    };
    const learnkit::CloudSnapshot snapshot;
    const Case cases[] = {
        {"member folder", [](const Folders& f) { return f.member; }, [](const Folders& f) { writeCloudCache(f.member, {}); }},
        {"folder above the member folder", [](const Folders& f) { return f.root / "accounts"; },
         [](const Folders& f) { writeCloudCache(f.member, {}); }},
        {"conflicts folder", [](const Folders& f) { return f.member / "conflicts"; },
         [&](const Folders& f) { preserveCloudVersions(f.member, snapshot, {}); }},
        {"member folder at launch", [](const Folders& f) { return f.member; },
         [](const Folders& f) { createFoldersInside(f.root, f.member); }},
        {"syllabus folder, reading", [](const Folders& f) { return syllabusFolder(f.root); },
         [](const Folders& f) { SyllabusFolder(f.root).read("0580.pdf", 1000); }},
        {"syllabus folder, writing", [](const Folders& f) { return syllabusFolder(f.root); },
         [](const Folders& f) { SyllabusFolder(f.root).write("0580.pdf", "%PDF"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders f;
        const auto link = c.link(f);
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(f.elsewhere, link);

        EXPECT_NE(failure([&] { c.use(f); }).find("是符号链接，不是文件夹"), std::string::npos);
        EXPECT_EQ(modeOf(f.elsewhere), 0755u);
        EXPECT_TRUE(fs::is_empty(f.elsewhere));
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

TEST(SyllabusFolder, KeepsDocumentsPrivatelyAndReadsOnlyRegularFilesOfTheUserUpToTheCap)
{
    const Folders f;
    SyllabusFolder cache(f.root);
    EXPECT_EQ(cache.read("0580.pdf", 100), std::nullopt);
    cache.write("0580.pdf", "%PDF-1.7");
    EXPECT_EQ(modeOf(syllabusFolder(f.root)), 0700u);
    EXPECT_EQ(modeOf(syllabusFolder(f.root) / "0580.pdf"), 0600u);
    EXPECT_EQ(cache.read("0580.pdf", 8), "%PDF-1.7");

    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> plant;
        const char* message;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "不是普通文件"},
        {"link to an endless device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, "符号链接"},
        {"over the cap",
         [](const fs::path& file) {
             std::ofstream(file) << "%PDF";
             fs::resize_file(file, 101);
         },
         "超过"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = syllabusFolder(f.root) / "0625.pdf";
        c.plant(file);
        EXPECT_NE(failure([&] { cache.read("0625.pdf", 100); }).find(c.message), std::string::npos);
        fs::remove(file);
    }
}

TEST(SyllabusFolder, TheSweepRemovesLeftoversOfKilledDownloadsButNotThroughALink)
{
    const Folders f;
    SyllabusFolder(f.root).write("0580.pdf", "%PDF");
    const auto syllabi = syllabusFolder(f.root);
    std::ofstream(syllabi / ".0625.pdf.Ab12Cd") << "%PD";
    std::ofstream(f.root / ".learning.json.Zz09Yy") << "{";
    sweepDataFolder(f.root);
    EXPECT_FALSE(fs::exists(syllabi / ".0625.pdf.Ab12Cd"));
    EXPECT_FALSE(fs::exists(f.root / ".learning.json.Zz09Yy"));
    EXPECT_TRUE(fs::exists(syllabi / "0580.pdf"));

    // A linked syllabus folder: what it points to is not the data folder's to clear.
    fs::remove_all(syllabi);
    std::ofstream(f.elsewhere / ".0625.pdf.Ab12Cd") << "%PD";
    fs::create_directory_symlink(f.elsewhere, syllabi);
    sweepDataFolder(f.root);
    EXPECT_TRUE(fs::exists(f.elsewhere / ".0625.pdf.Ab12Cd"));
}
