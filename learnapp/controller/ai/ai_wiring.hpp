#pragma once

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/records/shared_records.hpp"

namespace learnapp {

class AppModel;

// Gives the AI component what it needs of the controller: its records, guards, the member's
// token and the few changes it makes elsewhere.
class AIWiring final : public SharedRecords, public AIController::Host {
public:
    AIWiring(AppModel& model, RecordsController& records);

    // AIController::Host
    Activity activity() const override;
    bool settingsOpen() const override;
    std::string cloudEndpoint() const override;
    std::optional<std::string> memberToken() const override;
    std::filesystem::path directory() const override;
    std::vector<const learnkit::Attempt*> pendingAnswers() const override;
    void settingsSaved() override;
    void setSavingKey(bool saving) override;
    FileChooser& files() override;

private:
    AppModel& model_;
};

} // namespace learnapp
