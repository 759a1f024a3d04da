// Typed answers, checked against every question of the sample bank that takes one.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/curriculum/sample_bank.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/support/study_error.hpp"

namespace {

// The same questions on every run, so coverage means the same thing.
class FixedRandom : public learnkit::RandomSource {
public:
    std::uint64_t next() override { return state_ = state_ * 6364136223846793005u + 1442695040888963407u; }

private:
    std::uint64_t state_ = 2027;
};

const std::vector<learnkit::Question>& typedQuestions()
{
    static const auto questions = [] {
        std::vector<learnkit::Question> kept;
        FixedRandom random;
        for (const auto tier : {learnkit::CourseTier::core, learnkit::CourseTier::extended})
            for (auto& question : learnkit::CambridgeCurriculum::sampleBank(tier, {}, random).questions)
                if (question.response) kept.push_back(std::move(question));
        return kept;
    }();
    return questions;
}

} // namespace

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzzing::text(data, size);
    for (const auto& question : typedQuestions()) {
        try {
            learnkit::Attempt::typed(learnkit::Uuid::random(), question, text, learnkit::Date(8e8));
        } catch (const learnkit::StudyError&) {
        }
    }
    return 0;
}
