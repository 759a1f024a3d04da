#pragma once

#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

// An engine that never answers: every operation waits until it is stopped, or, with `failing`
// set, fails at once as an unreachable service would. Controller tests get it so that nothing
// they queue ever leaves this machine.
class StalledEngine final : public learnkit::StudyAIEngine {
public:
    std::atomic<bool> failing{false};
    std::atomic<int> calls{0};

    // Ends the operations waiting now with a failure (a connection test is never stopped).
    void release() { released = true; }
    void hold() { released = false; }

    learnkit::Question generate(const learnkit::KnowledgePoint&, learnkit::CourseTier, const std::optional<learnkit::ExamSlot>&,
                                const std::optional<learnkit::PaperBlueprint>&, const std::vector<learnkit::Stimulus>&,
                                const std::set<std::string>&, std::stop_token stop) override
    {
        wait(stop);
    }
    learnkit::ExamPaper paper(const learnkit::PaperBlueprint&, learnkit::CourseTier, const Progress&,
                              std::stop_token stop) override
    {
        wait(stop);
    }
    learnkit::AIGrade grade(const learnkit::Question&, const std::string&, const std::optional<learnkit::ModelImage>&,
                            const std::vector<learnkit::Stimulus>&, std::stop_token stop) override
    {
        wait(stop);
    }
    void testConnection(std::stop_token stop) override { wait(stop); }
    learnkit::ReportNarrative explain(const learnkit::StudyReport&, std::stop_token stop) override { wait(stop); }

private:
    [[noreturn]] void wait(const std::stop_token& stop)
    {
        ++calls;
        if (failing) throw learnkit::StudyError::service("模型服务请求失败（503），请检查地址、密钥、模型或服务限额。");
        while (!stop.stop_requested() && !released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (released) throw learnkit::StudyError::service("模型服务请求失败（503），请检查地址、密钥、模型或服务限额。");
        throw learnkit::Cancelled{};
    }

    std::atomic<bool> released{false};
};

} // namespace testsupport
