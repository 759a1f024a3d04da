#include "learnapp/controller/ai/ai_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"

namespace learnapp {

AIWiring::AIWiring(AppModel& model, RecordsController& records)
    : SharedRecords(records, [&model] { return model.now(); }), model_(model)
{
}

Activity AIWiring::activity() const { return model_.activity(); }

bool AIWiring::settingsOpen() const { return model_.presented(AppModel::Sheet::settings); }

std::string AIWiring::cloudEndpoint() const { return model_.cloud().cloudEndpoint(); }

std::optional<std::string> AIWiring::memberToken() const
{
    if (!model_.cloudSession()) return std::nullopt;
    return model_.cloudSession()->token;
}

std::filesystem::path AIWiring::directory() const { return model_.directory(); }

std::vector<const learnkit::Attempt*> AIWiring::pendingAnswers() const { return model_.pendingAnswers(); }

void AIWiring::settingsSaved() { model_.papers().dropPreparedPaper(); }

void AIWiring::setSavingKey(bool saving)
{
    if (saving)
        model_.work_ = AppModel::BackgroundWork::keySave;
    else
        model_.work_.reset();
    model_.publish();
}

FileChooser& AIWiring::files() { return *model_.files; }

} // namespace learnapp
