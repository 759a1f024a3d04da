// Values read back from the settings: the grade scale, the AI configuration, the course tier. The
// first byte picks which.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const auto value = fuzzing::text(data + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: learnkit::json::decode<learnkit::GradeScale>(value).validated(); break;
        case 1: learnkit::json::decode<learnkit::AIConfiguration>(value); break;
        default: learnkit::courseTier(value); break;
        }
    } catch (const learnkit::json::Error&) {
    } catch (const learnkit::StudyError&) {
    }
    return 0;
}
