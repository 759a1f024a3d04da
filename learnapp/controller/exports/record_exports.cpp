/*
 * Writes the learning records, or a table of coverage per knowledge point, as JSON to a file the
 * user picks. Both exports pass a guard, ask for the file through FileChoices, and gather and
 * encode the host's data in the callback once a file is chosen. Encoding errors are caught here,
 * write errors inside writeExport, and both reach the user through the host's showMessage.
 */
#include "learnapp/controller/exports/record_exports.hpp"

#include "learnkit/curriculum/knowledge_coverage.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/json.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

// One line of the coverage export.
struct CoverageRow {
    KnowledgePoint point;
    std::int64_t gradedQuestions = 0;
    std::int64_t availableQuestions = 0;
};

template <class V>
void fields(V& v, CoverageRow& r)
{
    // The strings are the keys of the exported row, so renaming one changes the file format.
    v("point", r.point);
    v("gradedQuestions", r.gradedQuestions);
    v("availableQuestions", r.availableQuestions);
}

// Counts a question once for a point, and once for each further point it lists: generated
// questions with {a}, {a, b} and {b} give 2 for a.
std::int64_t writtenFor(const std::vector<Question>& archive, const std::string& pointID)
{
    return std::count_if(archive.begin(), archive.end(), [&](const Question& q) {
        if (!q.generated) return false;
        const auto& ids = q.generated->knowledgeIDs;
        return std::find(ids.begin(), ids.end(), pointID) != ids.end();
    });
}

} // namespace

// host_ is declared before files_ and so is initialised first; files_ must take showMessage from
// the member, because the parameter has been moved from by then.
RecordExports::RecordExports(Host host, std::shared_ptr<FileChooser> files, QObject* parent)
    : QObject(parent), host_(std::move(host)), files_(*this, std::move(files), host_.showMessage)
{
}

bool RecordExports::refused() const { return !host_.sessionIdle() || host_.recordsLoading(); }

void RecordExports::exportRecords()
{
    if (refused()) return;
    files_.chooseSaveFile("FocusDesk-records.json", [this](const std::filesystem::path& file) {
        // Encoded when the file is chosen, so the export holds everything recorded until then.
        std::string text;
        try {
            text = json::encode(host_.store(), json::Form::exported);
        } catch (const std::exception& e) {
            host_.showMessage(e.what());
            return;
        }
        files_.writeExport(file, text);
    });
}

void RecordExports::exportKnowledgeCoverage()
{
    if (refused()) return;
    files_.chooseSaveFile("Cambridge-2027-" + host_.courseCode() + "-coverage.json", [this](const std::filesystem::path& file) {
        const auto points = host_.knowledgePoints();
        const auto graded = KnowledgeCatalog::coverage(host_.practiceAttempts(), points);
        std::vector<CoverageRow> rows;
        for (const auto& point : points) {
            const auto count = graded.find(point.id);
            // A point without an entry in the map is exported with 0, so it still gets its row.
            rows.push_back(
                {point, count == graded.end() ? 0 : count->second, writtenFor(host_.store().questionArchive, point.id)});
        }
        try {
            files_.writeExport(file, json::encode(rows, json::Form::exported));
        } catch (const std::exception& e) {
            host_.showMessage(e.what());
        }
    });
}

} // namespace learnapp
