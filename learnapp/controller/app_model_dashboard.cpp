// Dashboard and administrator actions between sessions.
#include "learnapp/controller/app_model.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::exportRecords()
{
    // A question fetch does not hold the export back: it reads only the records.
    if (!session_.idle() || recordsLoading()) return;
    chooseSaveFile("FocusDesk-records.json", [this](const std::filesystem::path& file) {
        // Encoded when the file is chosen, so the export holds everything recorded until then.
        std::string text;
        try {
            text = json::encode(store(), json::Form::exported);
        } catch (const std::exception& e) {
            showMessage(e.what());
            publish();
            return;
        }
        writeExport(file, text);
    });
}

} // namespace learnapp
