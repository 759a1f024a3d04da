/*
 * Declares the adapter through which the cloud account component reaches the controller: it
 * implements that component's Host interface on top of an AppModel. The component sees the
 * interface alone, and AppModel is only forward-declared here, so including this header does not
 * pull in the model's definition.
 */
#pragma once

#include "learnapp/controller/cloud/cloud_account_controller.hpp"

namespace learnapp {

class AppModel;

// Gives the cloud account component what it needs of the controller: its records and folders, the
// question source, the AI configuration, the guards and the few changes it makes elsewhere.
class CloudWiring final : public CloudAccountController::Host {
public:
    explicit CloudWiring(AppModel& model) : model_(model) {}

    Activity activity() const override;
    // This getter and the three below it return references, so a caller that needs the present
    // value after a later change has to copy it.
    const learnkit::LearningStore& store() const override;
    const std::optional<learnkit::QuestionBank>& bank() const override;
    const std::filesystem::path& rootDirectory() const override;
    const std::filesystem::path& directory() const override;
    void useDirectory(const std::filesystem::path& directory) override;
    void installSnapshot(learnkit::CloudSnapshot snapshot, const WrittenFile& cache) override;
    void readRecordsInBackground(std::function<void(std::stop_token)> work) override;
    bool replaceRecordsFile(PreparedFile cache, learnkit::RecordChanges::Mark basedOn,
                            std::optional<learnkit::LearningStore> records) override;
    void useSnapshotBank(const std::optional<learnkit::QuestionBank>& bank) override;
    void installLocalRecords(learnkit::LearningStore records) override;
    learnkit::AIConfiguration aiConfiguration() const override;
    void setAIConfiguration(const learnkit::AIConfiguration& configuration) override;
    void recoverIfNeeded() override;
    void prepareStudentEntry() override;
    void closeStudentProfile(bool endEntryStep) override;
    learnkit::Date now() const override;
    std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override;

private:
    // Not owned: the model must outlive this object, which cannot be pointed at another model
    // later.
    AppModel& model_;
};

} // namespace learnapp
