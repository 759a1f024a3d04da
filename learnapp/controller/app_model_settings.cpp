// Wires the settings, the question-bank actions and the exports to the rest of the controller.
#include "learnapp/controller/app_model.hpp"

namespace learnapp {

namespace {

AppModel::BackgroundWork backgroundWorkOf(QuestionBankController::Work work)
{
    return work == QuestionBankController::Work::fetch ? AppModel::BackgroundWork::bankFetch
                                                       : AppModel::BackgroundWork::sampleExport;
}

} // namespace

void AppModel::wireSettingsAndBank()
{
    settings_ = std::make_unique<SettingsController>(
        defaults, [this] { return session_.idle(); }, this);
    connect(settings_.get(), &SettingsController::changed, this, &AppModel::publish);
    connect(settings_.get(), &SettingsController::saved, this, [this] { dismiss(Sheet::settings); });

    const auto show = [this](const std::string& text) { showMessage(text); };
    bank_ = std::make_unique<QuestionBankController>(
        QuestionBankController::Host{[this] { return canBeginWork(); },
                                     [this](std::optional<QuestionBankController::Work> work) {
                                         work_ = work ? std::optional(backgroundWorkOf(*work)) : std::nullopt;
                                     },
                                     show, [this] { return directory(); }, [this] { return cloudSession().has_value(); },
                                     [this] { persist(); }, [this] { return settings_->bankEndpoint(); }},
        *selection_, files, httpSession, this);
    connect(bank_.get(), &QuestionBankController::changed, this, &AppModel::publish);

    exports_ = std::make_unique<RecordExports>(
        RecordExports::Host{[this] { return session_.idle(); }, [this] { return recordsLoading(); },
                            [this]() -> const learnkit::LearningStore& { return store(); },
                            [this] { return selection_->courseCode(); }, [this] { return knowledgePoints(); },
                            [this] { return practiceAttempts(); }, show},
        files, this);
}

} // namespace learnapp
