/*
 * Asks for files through the chooser and writes exports to disk. Both choose methods wrap the
 * caller's callback in whenChosen, and writeExport is meant to be called from such a callback with
 * the file it received.
 */
#include "learnapp/controller/files/file_choices.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_chooser.hpp"

namespace learnapp {

namespace {

FileChooser::Done whenChosen(QPointer<QObject> owner, FileChoices::Chosen chosen)
{
    return [owner = std::move(owner), chosen = std::move(chosen)](std::optional<std::filesystem::path> file) {
        // Tested when the answer arrives, not when the dialog opens: the QPointer has turned null
        // if the owner was destroyed meanwhile, and callbacks such as those of RecordExports use
        // the owner through a bare this.
        if (owner && file) chosen(*file);
    };
}

} // namespace

FileChoices::FileChoices(QObject& owner, std::shared_ptr<FileChooser> chooser, std::function<void(const std::string&)> report)
    : owner_(&owner), chooser_(std::move(chooser)), report_(std::move(report))
{
}

void FileChoices::chooseSaveFile(const std::string& suggestedName, Chosen chosen) const
{
    chooser_->chooseSaveFile(suggestedName, whenChosen(owner_, std::move(chosen)));
}

void FileChoices::chooseOpenFile(Chosen chosen) const { chooser_->chooseOpenFile(whenChosen(owner_, std::move(chosen))); }

bool FileChoices::writeExport(const std::filesystem::path& file, const std::string& text) const
{
    try {
        writeFileAtomically(file, text);
        return true;
    } catch (const std::exception& e) {
        report_(e.what());
        return false;
    }
}

} // namespace learnapp
