#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/files/file_choices.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/http.hpp"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace learnapp {

class CourseSelectionController;

// The settings' question-bank actions: import, server sync, the demo questions, the curriculum and
// the sample export. A bank in use is kept as "bank.json" in the data folder, so the next launch
// starts with it, also offline; signed in, it travels in the member cache too.
class QuestionBankController final : public QObject {
    Q_OBJECT

public:
    // The background work of the bank actions.
    enum class Work { fetch, sampleExport };

    // What the bank actions need of the rest of the controller.
    struct Host {
        // No session runs or starts and no background work holds the actions back.
        std::function<bool()> canBeginWork;
        // The bank's background work begins (a value) or ends (nothing).
        std::function<void(std::optional<Work>)> setWork;
        // A result or failure for the alert.
        std::function<void(const std::string&)> showMessage;
        // The folder of the records, where "bank.json" lives.
        std::function<std::filesystem::path()> directory;
        // Signed in: the member cache holds the bank too.
        std::function<bool()> signedIn;
        // Writes the records now; throws what failed.
        std::function<void()> persist;
        // The question-bank server's address as typed.
        std::function<std::string()> endpoint;
    };

    QuestionBankController(Host host, CourseSelectionController& selection, std::shared_ptr<FileChooser> files,
                           learnkit::http::Session httpSession, QObject* parent = nullptr);
    // Asks running work to stop; its result is never received.
    ~QuestionBankController() override;

    // Each is refused silently while anything runs; failures end up in the message.
    void importBank();
    void fetchBank();
    void resetDemo();
    void restoreCambridge();
    void exportCambridgeSamples();

Q_SIGNALS:
    void changed();

private:
    // Keeps the bank as "bank.json", makes it the source and reports `done`; signed in, the member
    // cache is saved too. Throws what failed.
    void installBank(const learnkit::QuestionBank& bank, const std::string& label, const std::string& done);
    void bankFetched(TaskResult<learnkit::QuestionBank> fetched);
    void samplesBuilt(const std::filesystem::path& file, TaskResult<std::string> encoded);
    // Drops "bank.json", then lets `switchSource` choose the new source; signed in, the member cache
    // is saved too. A file that cannot be deleted keeps the bank.
    void leaveBank(const std::function<void()>& switchSource);
    void workDone();

    Host host_;
    CourseSelectionController& selection_;
    FileChoices files_;
    learnkit::http::Session httpSession_;
    std::optional<TaskHandle> task_; // a fetch or the sample export, while it runs
};

} // namespace learnapp
