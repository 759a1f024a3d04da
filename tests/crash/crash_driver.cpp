// The other side of the crash-safety harness: starts crash_saver, kills it with SIGKILL at a random
// moment, and checks what the kill left: the records file must be exactly the last completed or the
// in-flight save, and the next launch must decode it strictly and leave no temporary file.
//   crash_driver <crash_saver> <folder> <kills> [days] [seed] [save | log | member]
// With "log", the saver changes the records through the change log and rewrites the file in the
// background, and each kill lands during an append or a rewrite: the next launch must read exactly
// the last completed change or the one in flight, never a mix or an older one.
// With "member", the same with the member cache, which is also replaced whole by records merged
// elsewhere; every other kill lands exactly between such a replacement and the restart of the log,
// where only the log's naming of its file keeps the older changes off the new records.
// Ends with "<N> passed, <M> failed"; the exit status is 0 when none failed.
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/support/crypto.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    std::vector<std::string> lines;
    std::vector<Clock::duration> saveTimes;
    int status = 0;
};

class Saver {
public:
    Saver(const std::string& program, const std::vector<std::string>& arguments)
    {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Saver() { ::close(out_); }

    // Reads lines until `until` or the end of output; false at the end.
    bool readUntil(Clock::time_point until, Run& run)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{out_, POLLIN, 0};
            const int ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
            if (ready == 0) return true;
            if (ready < 0) continue;
            char buffer[4096];
            const auto got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(got));
            for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
                const auto line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                if (line.starts_with("saving ")) savingSince_ = Clock::now();
                if (line.starts_with("saved ")) run.saveTimes.push_back(Clock::now() - savingSince_);
                run.lines.push_back(line);
            }
        }
    }
    bool readFirstSave(Run& run)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(600);
        // The first "saving" line, whatever came after it in the same read.
        const auto saving = [&] {
            return std::any_of(run.lines.begin(), run.lines.end(), [](const std::string& line) { return line.starts_with("saving "); });
        };
        while (!saving())
            if (!readUntil(Clock::now() + std::chrono::milliseconds(20), run) || Clock::now() > deadline) return false;
        return true;
    }
    void kill(Run& run)
    {
        ::kill(pid_, SIGKILL);
        while (readUntil(Clock::now() + std::chrono::seconds(60), run)) {}
        ::waitpid(pid_, &run.status, 0);
    }
    int wait()
    {
        Run ignored;
        while (readUntil(Clock::now() + std::chrono::seconds(600), ignored)) {}
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    Clock::time_point savingSince_;
};

std::string word(const std::string& line, int index)
{
    std::istringstream in(line);
    std::string w;
    for (int i = 0; i <= index; ++i) in >> w;
    return w;
}

std::string fileDigest(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return learnkit::sha256Hex(bytes);
}

std::size_t temporaryFiles(const fs::path& folder)
{
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (learnapp::isTemporaryFileName(entry.path().filename().string())) ++count;
    return count;
}

bool exitedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Kills that left everything as it should be, and those that did not, each fault told.
struct Results {
    int passed = 0;
    int failed = 0;

    void count(int kill, const std::vector<std::string>& faults)
    {
        if (faults.empty())
            ++passed;
        else
            ++failed;
        for (const auto& fault : faults) std::cerr << "kill " << kill << ": " << fault << "\n";
        // A long run tells how far it got, so one stopped early still says something.
        if (kill % 50 == 0) std::cerr << "after " << kill << " kills: " << passed << " passed, " << failed << " failed" << std::endl;
    }
    // Prints the closing line; the exit status.
    int report() const
    {
        std::cout << passed << " passed, " << failed << " failed" << std::endl;
        return failed == 0 ? 0 : 1;
    }
};

// Removes the logs a launch set aside; how many there were.
int removeSetAside(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".log.mismatched") != std::string::npos) {
            fs::remove(entry.path());
            ++count;
        }
    return count;
}

// Kills the change log's saver (`mode` "log" or "member") at random moments; see the top of the file.
int killLogged(const std::string& saver, const fs::path& folder, int kills, std::mt19937_64& random, const std::string& mode)
{
    const bool member = mode == "member";
    Clock::duration rewriteTime = std::chrono::milliseconds(100); // refined from what runs report
    std::uint64_t completed = 0;
    Results results;
    int inFlight = 0, duringRewrites = 0, stoppedAfterMerge = 0, setAside = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        std::vector<std::string> faults;
        Run run;
        const bool stop = member && kill % 2 == 0;
        Saver process(saver, stop ? std::vector<std::string>{folder.string(), mode, "stop"} : std::vector<std::string>{folder.string(), mode});
        if (!process.readFirstSave(run)) faults.push_back("the saver ended before saving (launch failed)");
        const auto started = Clock::now();
        if (stop) {
            // Stopped for good where the merged file is in place and the log not yet restarted.
            const auto deadline = Clock::now() + std::chrono::seconds(600);
            const auto placed = [&] { return !run.lines.empty() && run.lines.back().starts_with("placed "); };
            while (!placed() && Clock::now() < deadline)
                if (!process.readUntil(Clock::now() + std::chrono::milliseconds(20), run)) break;
            if (placed())
                ++stoppedAfterMerge;
            else
                faults.push_back("the saver never stopped after a merge");
        } else {
            // Anywhere over two or three rewrites and the appends between them.
            std::uniform_int_distribution<long long> delay(
                0, std::chrono::duration_cast<std::chrono::microseconds>(rewriteTime).count() * 3);
            process.readUntil(Clock::now() + std::chrono::microseconds(delay(random)), run);
        }
        process.kill(run);

        bool saving = false; // a change in flight when the kill came
        std::uint64_t pending = 0;
        bool rewriting = false;
        int rewrites = 0;
        for (const auto& line : run.lines) {
            if (line.starts_with("saving ")) saving = true, pending = std::stoull(word(line, 1));
            if (line.starts_with("saved ")) completed = std::stoull(word(line, 1)), saving = false;
            if (line == "rewriting") rewriting = true;
            if (line == "rewritten") rewriting = false, ++rewrites;
        }
        if (rewrites) rewriteTime = (Clock::now() - started) * 2 / (rewrites * 3);
        if (rewriting) ++duringRewrites;

        std::vector<std::string> check{folder.string(), member ? "check-member" : "check", std::to_string(completed)};
        if (saving) check.push_back(std::to_string(pending));
        Saver launch(saver, check);
        Run checked;
        while (launch.readUntil(Clock::now() + std::chrono::seconds(600), checked)) {}
        if (!exitedCleanly(launch.wait()))
            faults.push_back("the next launch read neither the last completed nor the in-flight change, or a mix");
        if (!checked.lines.empty() && checked.lines.back().starts_with("version ")) {
            const auto found = std::stoull(word(checked.lines.back(), 1));
            if (saving && found == pending) ++inFlight;
            completed = found;
        }
        if (const auto left = temporaryFiles(folder))
            faults.push_back(std::to_string(left) + " temporary files after the next launch");
        setAside += removeSetAside(folder);

        results.count(kill, faults);
    }
    std::cerr << "kills during a rewrite: " << duringRewrites << "; changes caught in flight and kept: " << inFlight << "\n";
    if (member)
        std::cerr << "kills between a merged file and the log's restart: " << stoppedAfterMerge << "; older logs set aside: " << setAside
                  << "\n";
    return results.report();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: crash_driver <crash_saver> <folder> <kills> [days] [seed] [save | log | member]\n";
        return 2;
    }
    const std::string saver = argv[1];
    const fs::path folder = argv[2];
    const int kills = std::atoi(argv[3]);
    const std::string days = argc >= 5 ? argv[4] : "730";
    const std::string seed = argc >= 6 ? argv[5] : "2027";
    const std::string mode = argc >= 7 ? argv[6] : "save";
    fs::create_directories(folder);
    fs::remove(folder / "learning.json");
    fs::remove(folder / "learning.json.log");
    fs::remove(folder / "account.json.log");
    removeSetAside(folder);

    Saver creator(saver, {folder.string(), "create", days, seed});
    Run created;
    while (creator.readUntil(Clock::now() + std::chrono::seconds(600), created)) {}
    creator.wait();
    if (created.lines.empty() || !created.lines.back().starts_with("created ")) {
        std::cerr << "the first records file could not be made\n";
        return 2;
    }
    std::cerr << "records file of " << word(created.lines.back(), 1) << " bytes\n";
    std::string completed = word(created.lines.back(), 2);

    std::mt19937_64 random(std::strtoull(seed.c_str(), nullptr, 10));
    if (mode == "log" || mode == "member") return killLogged(saver, folder, kills, random, mode);
    Clock::duration saveTime = std::chrono::milliseconds(200); // refined from what runs report
    Results results;
    int inFlight = 0;
    std::size_t mostTemporaryFiles = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        std::vector<std::string> faults;
        Run run;
        Saver process(saver, {folder.string(), "save"});
        if (!process.readFirstSave(run)) faults.push_back("the saver ended before saving (launch failed)");
        // Anywhere from during the first save to the middle of the third.
        std::uniform_int_distribution<long long> delay(0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count()
                                                              * 5 / 2);
        process.readUntil(Clock::now() + std::chrono::microseconds(delay(random)), run);
        process.kill(run);
        if (!run.saveTimes.empty()) {
            Clock::duration total{};
            for (const auto t : run.saveTimes) total += t;
            saveTime = total / static_cast<long>(run.saveTimes.size());
        }

        std::optional<std::string> pending;
        for (const auto& line : run.lines) {
            if (line.starts_with("saving ")) pending = word(line, 2);
            if (line.starts_with("saved ") && pending) {
                completed = *pending;
                pending.reset();
            }
        }
        const auto found = fileDigest(folder / "learning.json");
        if (found != completed && (!pending || found != *pending))
            faults.push_back("the records file is neither the last completed nor the in-flight save");
        if (pending && found == *pending) ++inFlight;
        completed = found;
        mostTemporaryFiles = std::max(mostTemporaryFiles, temporaryFiles(folder));

        Saver launch(saver, {folder.string(), "launch"});
        if (!exitedCleanly(launch.wait())) faults.push_back("the next launch could not read the records file strictly");
        if (const auto left = temporaryFiles(folder))
            faults.push_back(std::to_string(left) + " temporary files after the next launch");

        results.count(kill, faults);
    }
    std::cerr << "saves caught in flight and completed by the rename: " << inFlight << "; at most " << mostTemporaryFiles
              << " temporary files before a launch\n";
    return results.report();
}
