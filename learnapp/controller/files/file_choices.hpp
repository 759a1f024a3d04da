#pragma once

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace learnapp {

class FileChooser;

// Exports and imports through the file chooser, for one owning component. The chooser's answer
// comes back later, possibly after the owner is gone: such an answer, or a cancelled choice, runs
// nothing.
class FileChoices {
public:
    using Chosen = std::function<void(const std::filesystem::path&)>;

    // `report` shows a failed write as it is.
    FileChoices(QObject& owner, std::shared_ptr<FileChooser> chooser, std::function<void(const std::string&)> report);

    // `chosen` runs with the file the user picked, on the main thread.
    void chooseSaveFile(const std::string& suggestedName, Chosen chosen) const;
    void chooseOpenFile(Chosen chosen) const;
    // Writes an export atomically; a failure is reported. True when written.
    bool writeExport(const std::filesystem::path& file, const std::string& text) const;

private:
    QPointer<QObject> owner_;
    std::shared_ptr<FileChooser> chooser_;
    std::function<void(const std::string&)> report_;
};

} // namespace learnapp
