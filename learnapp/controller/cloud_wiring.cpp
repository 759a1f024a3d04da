/*
 * Passes the cloud account component's requests on to the parts of AppModel that own the matter,
 * keeping no state but the model reference. Plain delegation covers the reads and simple settings.
 * The calls with an order of their own install records: they load the records first, then settle
 * the question source, and publish the model last. installSnapshot does this for a member's
 * snapshot and ends in useSnapshotBank, while installLocalRecords goes straight to the Cambridge
 * source.
 */
#include "learnapp/controller/cloud_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

Activity CloudWiring::activity() const { return model_.activity(); }

const LearningStore& CloudWiring::store() const { return model_.records().store(); }

const std::optional<QuestionBank>& CloudWiring::bank() const { return model_.selection().bank(); }

const std::filesystem::path& CloudWiring::rootDirectory() const { return model_.records().rootDirectory(); }

const std::filesystem::path& CloudWiring::directory() const { return model_.records().directory(); }

void CloudWiring::useDirectory(const std::filesystem::path& directory)
{
    // setFolders takes both folders, so the root is read back and passed in again unchanged.
    model_.records().setFolders(model_.records().rootDirectory(), directory);
}

void CloudWiring::installSnapshot(CloudSnapshot snapshot, const WrittenFile& cache)
{
    // Loaded before the other steps, so that the goal lookup below runs against the new records.
    model_.records().load(std::move(snapshot.learning), cache);
    // Papers and the practice target belong to the previous records and are dropped before the new
    // question source is chosen.
    model_.papers().forgetPapers();
    model_.selection().setPracticeTarget(std::nullopt);
    // Without a bank the course's tier comes from the student's goal, as a course choice sets it.
    if (!snapshot.bank) model_.selection().takeGoalTier(model_.views().currentGoal());
    // Publishes as its last step, so no separate publish follows here.
    useSnapshotBank(snapshot.bank);
}

void CloudWiring::readRecordsInBackground(std::function<void(std::stop_token)> work)
{
    model_.records().readInBackground(std::move(work));
}

bool CloudWiring::replaceRecordsFile(PreparedFile cache, RecordChanges::Mark basedOn, std::optional<LearningStore> records)
{
    return model_.records().replaceFile(std::move(cache), basedOn, std::move(records));
}

void CloudWiring::useSnapshotBank(const std::optional<QuestionBank>& bank)
{
    if (bank)
        model_.selection().useBank(*bank, "会员同步题库");
    else
        model_.selection().useCambridge();
    model_.publish();
}

void CloudWiring::installLocalRecords(LearningStore records)
{
    model_.records().load(std::move(records));
    model_.selection().useCambridge();
    model_.publish();
}

AIConfiguration CloudWiring::aiConfiguration() const { return model_.ai().configuration(); }

void CloudWiring::setAIConfiguration(const AIConfiguration& configuration) { model_.ai().useConfiguration(configuration); }

void CloudWiring::recoverIfNeeded() { model_.recoverIfNeeded(); }

void CloudWiring::prepareStudentEntry() { model_.navigation().prepareStudentEntry(); }

void CloudWiring::closeStudentProfile(bool endEntryStep)
{
    // True ends the entry step through the navigation's own closing operation; false merely
    // dismisses the sheet.
    if (endEntryStep)
        model_.navigation().closeStudentProfile();
    else
        model_.navigation().dismiss(AppModel::Sheet::studentProfile);
}

Date CloudWiring::now() const { return model_.clock().now(); }

std::unique_ptr<Ticker> CloudWiring::repeat(const std::string& name, int milliseconds, std::function<void()> tick)
{
    return model_.clock().repeat(name, milliseconds, std::move(tick));
}

} // namespace learnapp
