/*
 * Answers the AI controller's questions by asking the app model at the moment of each call. It
 * keeps no copies, so a sign-in or a closed settings sheet shows at the next call, and the model
 * has to outlive this object.
 */
#include "learnapp/controller/ai/ai_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

AIWiring::AIWiring(AppModel& model, RecordsController& records)
    : SharedRecords(records, [&model] { return model.clock().now(); }), model_(model)
{
}

Activity AIWiring::activity() const { return model_.activity(); }

bool AIWiring::settingsOpen() const { return model_.navigation().presented(AppModel::Sheet::settings); }

std::string AIWiring::cloudEndpoint() const { return model_.cloud().cloudEndpoint(); }

std::optional<std::string> AIWiring::memberToken() const
{
    // Without a session there is no token, and the engine then turns to the stored key.
    if (!model_.cloud().cloudSession()) return std::nullopt;
    return model_.cloud().cloudSession()->token;
}

std::filesystem::path AIWiring::directory() const { return model_.records().directory(); }

std::vector<const learnkit::Attempt*> AIWiring::pendingAnswers() const { return model_.views().pendingAnswers(); }

void AIWiring::settingsSaved() { model_.papers().dropPreparedPaper(); }

void AIWiring::setSavingKey(bool saving)
{
    // The end of a key save is passed on as empty work, which clears the entry.
    model_.session().setWork(saving ? std::optional(BackgroundWork::keySave) : std::nullopt);
}

FileChooser& AIWiring::files() { return model_.fileChooser(); }

} // namespace learnapp
