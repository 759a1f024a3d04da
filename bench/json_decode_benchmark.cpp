// Decoding hostile JSON: arrays of empty objects, the shape that made a repeated-key check quadratic,
// and a model reply of them. Goal: time proportional to the input (1,000,000 objects within a second).
#include "learnkit/ai/ai_wire_format.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string emptyObjects(std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) text += i == 0 ? "{}" : ",{}";
    return text + "]";
}

void EmptyObjects(benchmark::State& state)
{
    const auto text = emptyObjects(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(learnkit::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// A 1 MB reply the transport refuses once it has read it.
void ModelReplyOfEmptyObjects(benchmark::State& state)
{
    const auto text = emptyObjects((std::size_t{1} << 20) / 3);
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(learnkit::aiwire::replyObject(learnkit::AIServiceKind::compatible, text));
            state.SkipWithError("the reply was taken");
        } catch (const learnkit::StudyError&) {
        } catch (const learnkit::json::Error&) {
        }
    }
}

void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}
BENCHMARK(EmptyObjects)->Arg(40'000)->Arg(80'000)->Arg(160'000)->Arg(1'000'000)->Apply(configure);
BENCHMARK(ModelReplyOfEmptyObjects)->Apply(configure);

} // namespace

BENCHMARK_MAIN();
