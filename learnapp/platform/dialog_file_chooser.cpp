#include "learnapp/platform/dialog_file_chooser.hpp"

#include "learnapp/platform/dialog_window.hpp"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

namespace learnapp {
namespace {

void ask(QFileDialog::AcceptMode mode, const QString& suggestedName, FileChooser::Done done,
         const std::function<void(QWidget&)>& dress)
{
    auto* dialog = new QFileDialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(DialogFileChooser::startFolder());
    if (!suggestedName.isEmpty()) dialog->selectFile(suggestedName);

    // Exactly one answer, however the dialog ends. Held as the chooser's own callback type: the
    // optimiser's inlining of a bare lambda here made g++ 12 warn of an unset path it never reads.
    auto answered = std::make_shared<bool>(false);
    FileChooser::Done answer = [answered, done = std::move(done)](std::optional<std::filesystem::path> file) {
        if (*answered) return;
        *answered = true;
        done(std::move(file));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [answer](const QString& file) { answer(std::filesystem::path(QFile::encodeName(file).toStdString())); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    openDialog(*dialog, dress);
}

} // namespace

DialogFileChooser::DialogFileChooser(std::function<void(QWidget&)> dress) : dress_(std::move(dress)) {}

QString DialogFileChooser::startFolder()
{
    // The documents location is named even where the folder does not exist; the dialog would then
    // fall back to the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists()) return documents;
    return QDir::homePath();
}

void DialogFileChooser::chooseSaveFile(const std::string& suggestedName, Done done)
{
    ask(QFileDialog::AcceptSave, QString::fromStdString(suggestedName), std::move(done), dress_);
}

void DialogFileChooser::chooseOpenFile(Done done) { ask(QFileDialog::AcceptOpen, {}, std::move(done), dress_); }

} // namespace learnapp
