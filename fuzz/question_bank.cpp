// Question banks of every schema (imported files, the bank server's replies, the kept bank.json).
#include "fuzz/fuzz_input.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    try {
        learnkit::json::decode<learnkit::QuestionBank>(fuzzing::text(data, size)).validated();
    } catch (const learnkit::json::Error&) {
    } catch (const learnkit::StudyError&) {
    }
    return 0;
}
