// One side of the crash-safety harness: saves a records file through the application's save path,
// over and over, until it is killed.
//   crash_saver <folder> create <days> [seed]   writes the first records file (the bench generator)
//   crash_saver <folder> launch                 what a launch does before reading: lock, clean up,
//                                               then reads and strictly decodes the records file
//   crash_saver <folder> save                   a launch, then saves forever, one audit event more each time
// Before each save it prints "saving <n> <sha-256 of the bytes>", after it "saved <n>".
#include "bench/records_fixture.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/crypto.hpp"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void say(const std::string& line)
{
    const std::string text = line + "\n";
    // Straight to the pipe, so the driver knows as much as the disk does when the kill comes.
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(3);
}

learnkit::LearningStore launch(const fs::path& folder, std::unique_ptr<learnapp::InstanceLock>& lock)
{
    lock = std::make_unique<learnapp::InstanceLock>(folder / "session.lock");
    learnapp::removeStaleTemporaryFiles(folder);
    const auto text = learnapp::readFileIfPresent(folder / "learning.json");
    if (!text) throw std::runtime_error("no records file");
    return learnkit::readLearningStore(*text);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: crash_saver <folder> create <days> [seed] | launch | save\n";
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string command = argv[2];
    try {
        if (command == "create" && argc >= 4) {
            const int days = std::atoi(argv[3]);
            const auto seed = argc >= 5 ? std::strtoull(argv[4], nullptr, 10) : 2027;
            const auto text = learnkit::writeLearningStore(benchfixture::recordsOfDays(days, seed));
            learnapp::writeFileAtomically(folder / "learning.json", text);
            say("created " + std::to_string(text.size()) + " " + learnkit::sha256Hex(text));
            return 0;
        }
        std::unique_ptr<learnapp::InstanceLock> lock;
        auto store = launch(folder, lock);
        if (command == "launch") return 0;
        if (command != "save") return 2;
        std::string text;
        for (std::uint64_t n = 1;; ++n) {
            store.auditEvents.emplace_back(std::nullopt, learnkit::AuditKind::sessionStarted, "save " + std::to_string(n),
                                           learnkit::Date(8e8 + static_cast<double>(n)));
            learnkit::writeLearningStore(store, text);
            say("saving " + std::to_string(n) + " " + learnkit::sha256Hex(text));
            learnapp::writeFileAtomically(folder / "learning.json", text);
            say("saved " + std::to_string(n));
        }
    } catch (const std::exception& e) {
        std::cerr << "crash_saver: " << e.what() << "\n";
        return 1;
    }
}
