#include "learnapp/platform/dialog_file_chooser.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

namespace learnapp {
namespace {

void ask(QFileDialog::AcceptMode mode, const QString& suggestedName, FileChooser::Done done)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!suggestedName.isEmpty()) dialog->selectFile(suggestedName);
    dialog->setWindowModality(Qt::WindowModal);

    // Exactly one answer, however the dialog ends.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](std::optional<std::filesystem::path> file) {
        if (*answered) return;
        *answered = true;
        done(std::move(file));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [answer](const QString& file) { answer(std::filesystem::path(QFile::encodeName(file).toStdString())); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answer] { answer(std::nullopt); });
    dialog->open();
}

} // namespace

void DialogFileChooser::chooseSaveFile(const std::string& suggestedName, Done done)
{
    ask(QFileDialog::AcceptSave, QString::fromStdString(suggestedName), std::move(done));
}

void DialogFileChooser::chooseOpenFile(Done done) { ask(QFileDialog::AcceptOpen, {}, std::move(done)); }

} // namespace learnapp
