// Exports and imports through the file chooser. Its answer comes back later, possibly after the
// controller is gone, so every answer is checked against a guarded pointer first.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_chooser.hpp"

#include <QPointer>

namespace learnapp {

namespace {

FileChooser::Done whenChosen(AppModel* model, std::function<void(const std::filesystem::path&)> chosen)
{
    return [guard = QPointer<AppModel>(model), chosen = std::move(chosen)](std::optional<std::filesystem::path> file) {
        if (guard && file) chosen(*file);
    };
}

} // namespace

void AppModel::chooseSaveFile(const std::string& suggestedName, std::function<void(const std::filesystem::path&)> chosen)
{
    files->chooseSaveFile(suggestedName, whenChosen(this, std::move(chosen)));
}

void AppModel::chooseOpenFile(std::function<void(const std::filesystem::path&)> chosen)
{
    files->chooseOpenFile(whenChosen(this, std::move(chosen)));
}

bool AppModel::writeExport(const std::filesystem::path& file, const std::string& text)
{
    try {
        writeFileAtomically(file, text);
        return true;
    } catch (const std::exception& e) {
        showMessage(e.what());
        publish();
        return false;
    }
}

} // namespace learnapp
