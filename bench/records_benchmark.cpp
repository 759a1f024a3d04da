// Load and save of a realistic two-year records file, against the raw cost of writing and flushing
// the same number of bytes, and building a study report over it. Goals: load and the saves after a
// heartbeat or an answer each within 1.5 times the raw write; a report within 0.3 seconds.
// The way the application saves: a change appended to the change log beside the file (goals: at most
// 1 MB written per heartbeat and per answer), and a launch that finds a full log (goal: within 10% of
// the load without one).
//
// Files go to $FOCUSDESK_BENCH_DIR, else the system's temporary folder; flushing to disk is what is
// measured, so point it at the disk the data folder lives on.

#include "bench/atomic_write.hpp"
#include "bench/records_fixture.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/insights/report_memory.hpp"
#include "learnkit/records/learning_store_file.hpp"
#include "learnkit/records/learning_store_writer.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include <unistd.h>

namespace {

using learnkit::LearningStore;

std::filesystem::path benchFolder()
{
    const char* configured = std::getenv("FOCUSDESK_BENCH_DIR");
    auto folder = (configured && *configured ? std::filesystem::path(configured) : std::filesystem::temp_directory_path())
                  / "focusdesk-records-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

struct Fixture {
    LearningStore store;
    std::string text;
    std::filesystem::path folder;
    std::filesystem::path recordsFile;
};

const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture made;
        made.store = benchfixture::twoYearRecords();
        made.text = learnkit::writeLearningStore(made.store);
        made.folder = benchFolder();
        made.recordsFile = made.folder / "learning.json";
        benchfixture::writeAtomically(made.recordsFile, made.text);
        std::cout << "records file: " << made.text.size() / 1e6 << " MB; " << made.store.sessions.size() << " sessions, "
                  << made.store.attempts.size() << " attempts, " << made.store.timeSpans.size() << " time spans, "
                  << made.store.auditEvents.size() << " audit events, " << made.store.examPapers.size() << " papers, "
                  << made.store.questionArchive.size() << " archived questions, " << made.store.reportSnapshots.size()
                  << " reports; in " << made.folder << "\n";
        return made;
    }();
    return f;
}

void countBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture().text.size()));
}

// A new file each time, as every save makes one; removing the old one is left out of the time.
void RawWrite(benchmark::State& state)
{
    const auto& f = fixture();
    const auto path = f.folder / "raw.bin";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        benchfixture::writeAndSync(path, f.text);
    }
    countBytes(state);
}

// The application reads the file once at launch and never frees a store while loading, so freeing the
// result is left out of the time. One untimed read first: the first read after other work pays for
// fresh heap pages, which made the medians of two reads differ widely with no change between them.
template <class Read>
void timeReading(benchmark::State& state, Read read)
{
    static bool warm = false; // one per kind of read
    if (!warm) {
        const auto discarded = read();
        warm = true;
    }
    for (auto _ : state) {
        auto store = read();
        benchmark::DoNotOptimize(store.attempts.data());
        state.PauseTiming();
        {
            const auto discarded = std::move(store);
        }
        state.ResumeTiming();
    }
    countBytes(state);
}

// As the application reads it: mapped, its pages given back as they are decoded, noting where each
// record lies for the next rewrite.
void Load(benchmark::State& state)
{
    timeReading(state, [] {
        std::optional<learnapp::RecordsStorage::FileAsRead> asRead;
        return *learnapp::readRecordsFile(fixture().recordsFile, asRead);
    });
}

void Decode(benchmark::State& state)
{
    timeReading(state, [] { return learnkit::readLearningStore(fixture().text); });
}

void Encode(benchmark::State& state)
{
    const auto& f = fixture();
    std::string buffer;
    for (auto _ : state) {
        learnkit::writeLearningStore(f.store, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    countBytes(state);
}

// The first save after a replaced store: everything encoded.
void SaveWhole(benchmark::State& state)
{
    const auto& f = fixture();
    std::string buffer;
    for (auto _ : state) {
        learnkit::writeLearningStore(f.store, buffer);
        benchfixture::writeAtomically(f.recordsFile, buffer);
    }
    countBytes(state);
}

// Tells the store's changes that element `index` of its list `field` changed or was added, as the
// records component does for every change.
void told(LearningStore& store, std::string_view field, std::size_t index) { store.changes.tracker(field).element(index); }

// What a heartbeat changes: the open session seen later, the phase's time span closed.
void heartbeat(LearningStore& store)
{
    auto& session = store.sessions.back();
    const auto at = session.lastSeenAt.value_or(session.startedAt) + 15;
    session.lastSeenAt = at;
    told(store, "sessions", store.sessions.size() - 1);
    store.timeSpans.emplace_back(session.id, std::nullopt, learnkit::StudyPhase::answering, at - 15, at, 15);
    told(store, "timeSpans", store.timeSpans.size() - 1);
}

// What an answer adds: the attempt, its time span and an audit event.
void answer(LearningStore& store)
{
    heartbeat(store);
    auto attempt = store.attempts.back();
    attempt.id = learnkit::Uuid::random();
    const auto at = *store.sessions.back().lastSeenAt;
    attempt.date = at;
    store.attempts.push_back(std::move(attempt));
    told(store, "attempts", store.attempts.size() - 1);
    store.auditEvents.emplace_back(store.sessions.back().id, learnkit::AuditKind::focusLost, "切换窗口", at, at - 2, "gen-bench");
    told(store, "auditEvents", store.auditEvents.size() - 1);
}

// Rewrites after one change each, as the application's background rewrite does them (the change
// appended to the log, then the new file from the old file's bytes and the changed records'), or
// only the encoding they take: a store of its own (the changes pile up), its first whole write
// outside the time.
template <class Change>
void timeSaves(benchmark::State& state, Change change, bool toDisk)
{
    const auto& f = fixture();
    static LearningStore store;
    static std::unique_ptr<learnapp::RecordsStorage> storage;
    static learnkit::LearningStoreWriter writer;
    if (store.attempts.empty()) {
        store = f.store;
        storage = std::make_unique<learnapp::RecordsStorage>(f.folder / "saved.json");
        storage->adopt(store, 0);
        storage->rewriteNow(store);
        writer.plan(store);
        writer.written();
    }
    for (auto _ : state) {
        state.PauseTiming();
        change(store);
        state.ResumeTiming();
        if (toDisk) {
            storage->rewriteNow(store);
        } else {
            benchmark::DoNotOptimize(writer.plan(store).size);
            writer.written();
        }
    }
    countBytes(state);
}

void SaveHeartbeat(benchmark::State& state) { timeSaves(state, heartbeat, true); }
void SaveAnswer(benchmark::State& state) { timeSaves(state, answer, true); }
void EncodeHeartbeat(benchmark::State& state) { timeSaves(state, heartbeat, false); }

// The last full week of the fixture's records, and the moment its report is made.
struct ReportTime {
    learnkit::Date now;
    learnkit::DateInterval week;
};
ReportTime lastFullWeek(const LearningStore& store)
{
    const auto calendar = store.students.front().calendar();
    const auto now = store.attempts.back().date + 3600;
    return {now, learnkit::LearningReports::interval(learnkit::ReportPeriod::week, calendar.addingDays(now, -7), std::nullopt,
                                                     calendar)};
}

// The week report of the last full week with nothing kept from an earlier report (the first one
// after launch), keeping the hash states for the next as the reports screen does.
void BuildFirstReport(benchmark::State& state)
{
    const auto& f = fixture();
    const auto& student = f.store.students.front();
    const auto [now, week] = lastFullWeek(f.store);
    for (auto _ : state) {
        learnkit::LearningReports::ReportMemory memory;
        auto report = learnkit::LearningReports::make(f.store, student, learnkit::ReportPeriod::week, week, now, &memory);
        benchmark::DoNotOptimize(report.courses.data());
        state.PauseTiming();
        memory = {};
        state.ResumeTiming();
    }
}

// The same week's report as the reports screen builds it again: after one more answer
// in that week and an old answer regraded since the last report (the digest's hash states over the
// answers are kept from one report to the next; the first report, outside the time, hashes them
// all). "hashed": answers the digest encoded and hashed again.
void BuildReport(benchmark::State& state)
{
    const auto& f = fixture();
    static LearningStore store = f.store;
    static learnkit::LearningReports::ReportMemory memory;
    const auto& student = store.students.front();
    const auto [now, week] = lastFullWeek(f.store);
    if (!memory.digestStates().size()) {
        store.attempts.reserve(store.attempts.size() + 100); // the answers added below copy no others
        learnkit::LearningReports::make(store, student, learnkit::ReportPeriod::week, week, now, &memory);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto added = store.attempts.back();
        added.id = learnkit::Uuid::random();
        added.date = week.start + 3600;
        store.attempts.push_back(std::move(added));
        told(store, "attempts", store.attempts.size() - 1);
        auto& regraded = store.attempts[store.attempts.size() / 3];
        regraded.gradingNote = regraded.gradingNote.value_or("") + "+";
        told(store, "attempts", store.attempts.size() / 3);
        state.ResumeTiming();
        auto report = learnkit::LearningReports::make(store, student, learnkit::ReportPeriod::week, week, now, &memory);
        benchmark::DoNotOptimize(report.courses.data());
        state.PauseTiming();
        const auto fromScratch = learnkit::LearningReports::make(store, student, learnkit::ReportPeriod::week, week, now);
        if (fromScratch.sourceDigest != report.sourceDigest || fromScratch.courses != report.courses)
            state.SkipWithError("the report differs from one built from scratch");
        state.ResumeTiming();
    }
    state.counters["hashed"] = static_cast<double>(memory.digestStates().hashedByLastDigest());
}

// Appends after one change each, as the application saves: bytes written per change and the time of
// the append with its flush.
template <class Change>
void timeAppends(benchmark::State& state, Change change)
{
    // Called once (a fixed count of iterations): the copy of the store is freed before the next
    // benchmark, which would otherwise run with it resident.
    const auto& f = fixture();
    auto store = f.store;
    std::filesystem::remove(learnapp::RecordsStorage::logOf(f.recordsFile));
    auto storage = std::make_unique<learnapp::RecordsStorage>(f.recordsFile);
    storage->adopt(store, 0);
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(store);
        const auto before = storage->logBytes();
        state.ResumeTiming();
        storage->append(store);
        written += storage->logBytes() - before;
    }
    state.counters["bytes per change"] = static_cast<double>(written) / static_cast<double>(state.iterations());
}

void AppendHeartbeat(benchmark::State& state) { timeAppends(state, heartbeat); }
void AppendAnswer(benchmark::State& state) { timeAppends(state, answer); }

// A launch after a crash with the log full (the size that starts a rewrite): the file read, then the
// log replayed. Against Load, the same read without a log, run just before it in the same state: the
// log is written first and flushed, and its store freed, so only the replay differs.
void LoadWithFullLog(benchmark::State& state)
{
    const auto& f = fixture();
    static bool logged = false;
    if (!logged) {
        auto store = f.store;
        std::filesystem::remove(learnapp::RecordsStorage::logOf(f.recordsFile));
        learnapp::RecordsStorage storage(f.recordsFile);
        storage.adopt(store, 0);
        while (!storage.rewriteDue()) {
            answer(store);
            storage.append(store);
        }
        ::sync();
        logged = true;
    }
    timeReading(state, [&] {
        learnkit::MappedFile file(f.recordsFile);
        auto store = learnkit::readLearningStore(file);
        learnapp::replayLogged(f.recordsFile, store);
        return store;
    });
}

// Each run takes seconds: one iteration per repetition, and the median of five decides. Reading comes
// first, before the writes leave the disk busy.
void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(Decode)->Apply(configure);
BENCHMARK(Load)->Apply(configure);
BENCHMARK(LoadWithFullLog)->Apply(configure);
BENCHMARK(Encode)->Apply(configure);
BENCHMARK(RawWrite)->Apply(configure);
BENCHMARK(SaveWhole)->Apply(configure);
BENCHMARK(EncodeHeartbeat)->Apply(configure);
BENCHMARK(SaveHeartbeat)->Apply(configure);
BENCHMARK(SaveAnswer)->Apply(configure);
BENCHMARK(AppendHeartbeat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(AppendAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BuildFirstReport)->Apply(configure);
BENCHMARK(BuildReport)->Apply(configure);

// The console report, plus the goal: load and save against the raw write of the same bytes.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.counters.count("bytes per change")) {
                const double bytes = run.counters.at("bytes per change");
                std::printf("%s: %.0f bytes written per change (goal: at most 1 MB): %s\n", run.run_name.function_name.c_str(),
                            bytes, bytes <= 1e6 ? "met" : "missed");
            }
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                seconds_[run.run_name.function_name]
                    = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto raw = seconds_.find("RawWrite");
        if (raw != seconds_.end()) {
            for (const char* name : {"Load", "SaveHeartbeat", "SaveAnswer", "SaveWhole"}) {
                const auto it = seconds_.find(name);
                if (it == seconds_.end()) continue;
                const double ratio = it->second / raw->second;
                std::printf("%s / RawWrite (medians) = %.2f (goal: at most 1.50): %s\n", name, ratio,
                            ratio <= 1.5 ? "met" : "missed");
            }
        }
        const auto load = seconds_.find("Load");
        const auto logged = seconds_.find("LoadWithFullLog");
        if (load != seconds_.end() && logged != seconds_.end()) {
            const double ratio = logged->second / load->second;
            std::printf("LoadWithFullLog / Load (medians) = %.2f (goal: at most 1.10): %s\n", ratio,
                        ratio <= 1.1 ? "met" : "missed");
        }
        if (const auto report = seconds_.find("BuildReport"); report != seconds_.end())
            std::printf("BuildReport (median) = %.3f s (goal: at most 0.300 s): %s\n", report->second,
                        report->second <= 0.3 ? "met" : "missed");
        if (const auto first = seconds_.find("BuildFirstReport"); first != seconds_.end())
            std::printf("BuildFirstReport (median) = %.3f s (no goal: the first report after launch encodes every answer)\n",
                        first->second);
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(fixture().folder);
    return 0;
}
