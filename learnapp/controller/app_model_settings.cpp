// Wires the settings, the question-bank actions and the exports to the rest of the controller.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"

namespace learnapp {

namespace {

// Work has two values, so whatever is not fetch maps to the sample export. A third value added to
// the enum would silently land there too until it gets its own case here.
BackgroundWork backgroundWorkOf(QuestionBankController::Work work)
{
    return work == QuestionBankController::Work::fetch ? BackgroundWork::bankFetch : BackgroundWork::sampleExport;
}

} // namespace

void AppModel::wireSettingsAndBank()
{
    // The lambdas handed out below reach session_, navigation_ and the other members through
    // `this` when they are called, not when they are wired.
    settings_ = std::make_unique<SettingsController>(
        defaults, [this] { return session_.idle(); }, this);
    connect(settings_.get(), &SettingsController::changed, this, &AppModel::publish);
    connect(settings_.get(), &SettingsController::saved, this, [this] { navigation_->dismiss(Sheet::settings); });

    const auto show = [this](const std::string& text) { navigation_->showMessage(text); };
    // Unlike the members behind the lambdas, selection_ is dereferenced right here, so it must
    // exist before this function runs.
    bank_ = std::make_unique<QuestionBankController>(
        QuestionBankController::Host{[this] { return session_.canBeginWork(); },
                                     [this](std::optional<QuestionBankController::Work> work) {
                                         // A value marks background work as begun and nothing
                                         // marks it as ended, so both cases must be passed on.
                                         // Wrapping the mapped value in std::optional gives the
                                         // two branches of the conditional a common type.
                                         session_.setWork(work ? std::optional(backgroundWorkOf(*work)) : std::nullopt);
                                     },
                                     show, [this] { return records_->directory(); },
                                     [this] { return cloud_->cloudSession().has_value(); }, [this] { records_->saveWhole(); },
                                     [this] { return settings_->bankEndpoint(); }},
        *selection_, files, httpSession, this);
    connect(bank_.get(), &QuestionBankController::changed, this, &AppModel::publish);

    exports_ = std::make_unique<RecordExports>(
        RecordExports::Host{[this] { return session_.idle(); }, [this] { return records_->loading(); },
                            [this]() -> const learnkit::LearningStore& { return records_->store(); },
                            [this] { return selection_->courseCode(); }, [this] { return views_->knowledgePoints(); },
                            [this] { return views_->practiceAttempts(); }, show},
        files, this);
}

} // namespace learnapp
