// The real program on hostile data folders: for each, it keeps running with its window shown, says
// clearly when the records cannot be used, and leaves the user's file as it was.
#include "bench/records_fixture.hpp"
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/libsecret_store.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/records_log.hpp"
#include "learnkit/support/crypto.hpp"
#include "support/command_output.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A realistic records file: a few weeks of the benchmark's student.
const std::string& validRecords()
{
    static const std::string text = learnkit::writeLearningStore(benchfixture::recordsOfDays(21));
    return text;
}

// The same records with `members` added at the start of the top-level object.
std::string recordsWith(const std::string& members) { return "{" + members + "," + validRecords().substr(1); }

// A change log entry of hand-made operations (see records_log.hpp).
std::string logEntry(const std::string& payload)
{
    std::string entry;
    for (std::size_t i = 0; i < 8; ++i) entry.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xff));
    const auto digest = learnkit::sha256(payload);
    return entry + std::string(reinterpret_cast<const char*>(digest.data()), 8) + payload;
}

std::string logNumber(std::uint64_t value)
{
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

std::string logOperation(char kind, const std::string& field, const std::string& rest)
{
    return std::string(1, kind) + static_cast<char>(field.size()) + field + rest;
}

std::string logText(const std::string& text) { return logNumber(text.size()) + text; }

// The log of the valid records: beside them, naming them.
std::string logOfValidRecords() { return learnkit::recordsLog::start(learnkit::recordsLog::fileDigest(validRecords())); }

// A log of another records file.
std::string logOfAnotherFile()
{
    return learnkit::recordsLog::start(learnkit::recordsLog::fileDigest("{}")) + logEntry(logOperation('n', "sessions", logNumber(1)));
}

// An entry that replaces the audit events whole, then writes the first of the old ones.
std::string writesIntoAReplacedList()
{
    const auto records = learnkit::readLearningStore(validRecords());
    const auto event = learnkit::json::encode(records.auditEvents.at(0));
    return logEntry(logOperation('w', "auditEvents", logText("{\"value\":[]}"))
                    + logOperation('e', "auditEvents", logNumber(0) + logText(event)));
}

// One entry that extends the report snapshots (the largest default element) by as many default ones
// as its bytes allow, enough for the records to pass what a launch reads: some 46 MB of log, refused
// at that operation before one snapshot is made.
std::string growingLog()
{
    const auto records = learnkit::readLearningStore(validRecords());
    using Snapshot = decltype(records.reportSnapshots)::value_type;
    const auto added = (std::uint64_t{1} << 30) / (learnkit::json::encode(Snapshot{}).size() + 1) + 1;
    std::string payload = logOperation('n', "reportSnapshots", logNumber(records.reportSnapshots.size() + added));
    const auto nothing = 'f' + std::string(32, '\0'); // an operation that changes nothing
    while (payload.size() / 20 < added) payload += nothing;
    return logOfValidRecords() + logEntry(payload);
}

// The member cache as a crash between its replacement and the restart of its log leaves it: the new
// cache, and the log of the one it replaced, holding a change the new one does not have.
struct ReplacedMemberCache {
    std::string older = cacheOf(1);
    std::string newer = cacheOf(2);
    std::string log = learnkit::recordsLog::start(learnkit::recordsLog::fileDigest(older))
                      + logEntry(logOperation('n', "sessions", logNumber(0)));

    static std::string cacheOf(int version)
    {
        learnkit::CloudLocalCache cache;
        cache.snapshot.learning = learnkit::readLearningStore(validRecords());
        cache.lastSync = learnkit::Date(version);
        return learnkit::json::encode(cache);
    }
};

// What the user sees of a path without opening it: its kind, its link target or its bytes, its mode.
std::string snapshot(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "missing";
    const auto mode = std::to_string(info.st_mode & 07777);
    if (S_ISLNK(info.st_mode)) return "link to " + fs::read_symlink(path).string();
    if (S_ISFIFO(info.st_mode)) return "fifo " + mode;
    if (S_ISDIR(info.st_mode)) return "folder " + mode;
    if (info.st_size > (64 << 20)) return "large file of " + std::to_string(info.st_size) + " bytes";
    return "file " + std::to_string(std::hash<std::string>()(readAll(path)));
}

struct Outcome {
    bool windowShown = false;
    bool stillRunning = false;
    std::string log;
};

using testsupport::commandOutput;

// Starts the program on `home`, waits for its window and for `message` in its log (the records are
// read once the window shows), checks it is alive a moment later, ends it. With `keyring`, the program
// reaches the keyring this test runs beside (a member's session planted in it).
Outcome launch(const fs::path& home, const char* message, bool keyring)
{
    const auto log = home / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        if (!keyring) ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1); // no keyring: local records
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::execl(FOCUSDESK_BINARY, FOCUSDESK_BINARY, nullptr);
        ::_exit(127);
    }
    Outcome outcome;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (Clock::now() < deadline && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (!commandOutput("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null").empty()) {
            outcome.windowShown = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    while (message && Clock::now() < deadline && readAll(log).find(message) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    outcome.stillRunning = ::waitpid(pid, &status, WNOHANG) == 0;
    if (outcome.stillRunning) {
        ::kill(pid, SIGTERM);
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end && ::waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::kill(pid, 0) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    outcome.log = readAll(log);
    return outcome;
}

struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;
    const char* message; // in the program's message when the records cannot be used; none when they can
    std::function<void(const fs::path& folder)> check = [](const fs::path&) {};
    bool member = false; // a member is signed in: the records are in the member's folder
    bool fileKept = true; // the records file stays as it was (not: the program may add to it)
};

const learnkit::CloudAccount& plantedAccount()
{
    static const learnkit::CloudAccount account{*learnkit::Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "student"};
    return account;
}

fs::path memberFolder(const fs::path& folder)
{
    return learnapp::accountDirectory(folder, learnapp::CloudAccountController::builtInEndpoint(), plantedAccount());
}

// The member's session as the program keeps it in the keyring, or none.
void plantMemberSession(bool signedIn)
{
    learnapp::CloudCredentialStore store("com.focusdesk.mac.cloud", std::make_shared<learnapp::LibsecretStore>());
    store.save(signedIn ? std::optional(learnkit::CloudSession{plantedAccount(), "token", 0}) : std::nullopt);
}

// A folder outside the data folder that a link inside it points to, holding what a sweep through the
// link would remove; it must stay as it is: its mode, and nothing added or removed.
fs::path elsewhere(const fs::path& folder) { return folder.parent_path().parent_path() / "elsewhere"; }
const char* const leftovers[] = {".account.json.Ab12Cd", ".0580.pdf.Ab12Cd"};

fs::path madeElsewhere(const fs::path& folder)
{
    const auto target = elsewhere(folder);
    fs::create_directories(target);
    fs::permissions(target, fs::perms(0755));
    for (const char* name : leftovers) writeAll(target / name, "x");
    return target;
}

void expectUntouched(const fs::path& folder)
{
    struct stat info {};
    ASSERT_EQ(::stat(elsewhere(folder).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(elsewhere(folder))) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>(std::begin(leftovers), std::end(leftovers)));
}

} // namespace

TEST(HostileDataFolder, TheProgramKeepsRunningSaysWhatIsWrongAndKeepsTheUsersFile)
{
    const auto file = [](const fs::path& folder) { return folder / "learning.json"; };
    const Case cases[] = {
        {"records file linked elsewhere",
         [&](const fs::path& folder) {
             writeAll(folder.parent_path() / "elsewhere.json", validRecords());
             fs::create_symlink("../elsewhere.json", file(folder));
         },
         "符号链接", [](const fs::path& folder) { EXPECT_EQ(readAll(folder.parent_path() / "elsewhere.json"), validRecords()); }},
        {"records file is a FIFO", [&](const fs::path& folder) { ASSERT_EQ(::mkfifo(file(folder).c_str(), 0600), 0); },
         "不是普通文件"},
        {"records file is a folder", [&](const fs::path& folder) { fs::create_directory(file(folder)); }, "learning.json"},
        {"records file links to an endless device",
         [&](const fs::path& folder) { fs::create_symlink("/dev/zero", file(folder)); }, "符号链接"},
        {"records file beyond the size limit",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             fs::resize_file(file(folder), learnapp::maxDataFileBytes + 1); // sparse
         },
         "超过"},
        {"deep nesting",
         [&](const fs::path& folder) { writeAll(file(folder), recordsWith("\"x\":" + std::string(100000, '['))); },
         "malformed JSON"},
        {"invalid UTF-8", [&](const fs::path& folder) { writeAll(file(folder), recordsWith("\"x\":\"\xC3\x28\"")); },
         "malformed JSON"},
        {"NUL bytes", [&](const fs::path& folder) { writeAll(file(folder), recordsWith(std::string("\"x\":\"a\0b\"", 9))); },
         "malformed JSON"},
        {"out-of-range number", [&](const fs::path& folder) { writeAll(file(folder), recordsWith("\"x\":1e999")); },
         "malformed JSON"},
        {"repeated key dropping the students",
         [&](const fs::path& folder) {
             auto text = validRecords();
             writeAll(file(folder), text.insert(text.rfind('}'), ",\"students\":[]"));
         },
         "repeated key"},
        {"large valid records",
         [&](const fs::path& folder) {
             std::string padding = "\"x\":[";
             for (int i = 0; i < 2'000'000; ++i) padding += "{\"note\":\"padding\"},";
             padding += "0]";
             writeAll(file(folder), recordsWith(padding));
         },
         nullptr},
        {"folder others may write",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
         },
         nullptr,
         [](const fs::path& folder) {
             struct stat info {};
             ASSERT_EQ(::stat(folder.c_str(), &info), 0);
             EXPECT_EQ(info.st_mode & 0777, 0700u);
         }},
        {"stale temporary file of a killed save",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             writeAll(folder / ".learning.json.Ab12Cd", validRecords().substr(0, 1000));
         },
         nullptr, [](const fs::path& folder) { EXPECT_FALSE(fs::exists(folder / ".learning.json.Ab12Cd")); }},
        {"stale temporary file of a killed syllabus download",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             fs::create_directory(learnapp::syllabusFolder(folder));
             writeAll(learnapp::syllabusFolder(folder) / ".0580.pdf.Ab12Cd", "%PDF-1.7");
         },
         nullptr, [](const fs::path& folder) { EXPECT_TRUE(fs::is_empty(learnapp::syllabusFolder(folder))); }},
        {"syllabus folder linked elsewhere",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             fs::create_directory_symlink(madeElsewhere(folder), learnapp::syllabusFolder(folder));
         },
         nullptr, [](const fs::path& folder) { expectUntouched(folder); }},
        {"member folder linked elsewhere",
         [&](const fs::path& folder) {
             fs::create_directories(memberFolder(folder).parent_path());
             fs::create_directory_symlink(madeElsewhere(folder), memberFolder(folder));
         },
         "符号链接", [](const fs::path& folder) { expectUntouched(folder); }, true},
        {"change log writing into a list it replaced",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             writeAll(folder / "learning.json.log", logOfValidRecords() + writesIntoAReplacedList() + writesIntoAReplacedList());
         },
         "learning.json.log"},
        {"change log of another records file",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             writeAll(folder / "learning.json.log", logOfAnotherFile());
         },
         nullptr, // told in the window and the audit log, not on stderr
         [](const fs::path& folder) {
             EXPECT_EQ(readAll(folder / "learning.json.log.mismatched"), logOfAnotherFile());
             EXPECT_EQ(learnkit::readLearningStore(readAll(folder / "learning.json")).sessions.size(),
                       learnkit::readLearningStore(validRecords()).sessions.size());
         },
         false, false},
        {"member cache replaced, the log of the one before left beside it",
         [&](const fs::path& folder) {
             const ReplacedMemberCache left;
             fs::create_directories(memberFolder(folder));
             writeAll(memberFolder(folder) / "account.json", left.newer);
             writeAll(memberFolder(folder) / "account.json.log", left.log);
         },
         nullptr, // told in the window and the audit log, not on stderr
         [](const fs::path& folder) {
             EXPECT_EQ(readAll(memberFolder(folder) / "account.json.log.mismatched"), ReplacedMemberCache().log);
             auto cache = learnkit::json::decode<learnkit::CloudLocalCache>(readAll(memberFolder(folder) / "account.json"));
             learnapp::replayLogged(memberFolder(folder) / "account.json", cache.snapshot.learning);
             EXPECT_EQ(cache.snapshot.learning.sessions.size(), learnkit::readLearningStore(validRecords()).sessions.size());
         },
         true},
        {"change log growing the records past what a launch reads",
         [&](const fs::path& folder) {
             writeAll(file(folder), validRecords());
             writeAll(folder / "learning.json.log", growingLog());
         },
         "超过 1024 MB"},
        {"folder of the member folders linked elsewhere",
         [&](const fs::path& folder) { fs::create_directory_symlink(madeElsewhere(folder), folder / "accounts"); }, "符号链接",
         [](const fs::path& folder) { expectUntouched(folder); }, true},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/focusdesk-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const fs::path home = pattern;
        const auto folder = home / "data" / "FocusDesk";
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        c.prepare(folder);
        const auto before = snapshot(file(folder));
        plantMemberSession(c.member);

        const auto outcome = launch(home, c.message, c.member);
        EXPECT_TRUE(outcome.windowShown) << outcome.log;
        EXPECT_TRUE(outcome.stillRunning) << outcome.log;
        if (c.message)
            EXPECT_NE(outcome.log.find(c.message), std::string::npos) << outcome.log;
        else
            EXPECT_EQ(outcome.log.find("初始化失败"), std::string::npos) << outcome.log;
        if (c.fileKept) {
            EXPECT_EQ(snapshot(file(folder)), before);
        }
        c.check(folder);
        fs::remove_all(home);
    }
    plantMemberSession(false);
}
