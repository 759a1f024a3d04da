// Launch: the components built and wired, the settings read, then the records (records/records_loader).
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/ai/ai_wiring.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud_wiring.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/settings_store.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::launch(const Environment& environment)
{
    clock = environment.clock;
    practice_ = std::make_unique<PracticeSessionController>(
        clock->now(), clock->uptime(),
        [this](StudyTimeSpan span) {
            records_->note([&](RecordsEdit& records) { records.timeSpans.push_back(std::move(span)); });
        },
        this);
    connect(practice_.get(), &PracticeSessionController::changed, this, &AppModel::publish);
    terminate = environment.terminate;
    administratorRecord = environment.administratorRecord;
    files = environment.files;
    httpSession = environment.httpSession;

    records_->setFolders(environment.dataDirectory, environment.dataDirectory);
    defaults = environment.preferences;
    selection_ = std::make_unique<CourseSelectionController>(
        CourseSelectionController::Host{[this] { return canBeginWork(); }, [this] { return session_.idle(); },
                                        [this](const std::string& code) { return goalFor(code); },
                                        [this] { papers().dropPreparedPaper(); }},
        defaults, environment.questionProvider, this);
    connect(selection_.get(), &CourseSelectionController::changed, this, &AppModel::publish);
    wireSettingsAndBank();
    ai_ = std::make_unique<AIController>(*aiWiring, *aiWiring,
                                         AIController::Facilities{defaults, environment.modelKeys, environment.aiEngine});
    connect(ai_.get(), &AIController::changed, this, &AppModel::publish);
    cloudWiring = std::make_unique<CloudWiring>(*this);
    cloud_ = std::make_unique<CloudAccountController>(
        *cloudWiring, CloudAccountController::Environment{defaults, environment.cloudCredentials, environment.httpSession}, this);
    connect(cloud_.get(), &CloudAccountController::changed, this, &AppModel::publish);
    // The keyring is asked (which may start its service on the session bus) only on a computer where a member
    // signed in before: a member folder, or the service address a login saved. Read in the background, the member
    // session comes from the keyring off the main thread, just before the records, which are read before the main
    // thread has taken it in.
    const bool memberKnown = memberFoldersPresent(environment.dataDirectory) || defaults->text("cloudEndpoint");
    const bool memberInBackground = !environment.localRecords && memberKnown && environment.loadRecordsInBackground;
    if (environment.localRecords)
        cloud_->startInLocalMode();
    else if (memberKnown && !memberInBackground)
        cloud_->loadMemberSession();
    readSettings(environment.curriculumEnabled && !environment.questionProvider);

    review_ = std::make_unique<ReviewGradingController>(
        ReviewGradingController::Host{[this] { return presented(Sheet::review) && session_.idle(); },
                                      [this] { return studentAttempts(); }},
        *records_, *clock);
    loader_ = std::make_unique<RecordsLoader>(
        RecordsLoader::Host{[this] { return cloudSession().has_value(); },
                            [this](std::optional<CloudLocalCache> cache) { return cloud_->useMemberCache(std::move(cache)); },
                            [this] { return cloudRestoring(); },
                            [this](const QuestionBank& bank, const std::string& label) { selection_->useBank(bank, label); },
                            [this] { selection_->restoreSavedChapters(); },
                            [this](bool reading) {
                                if (reading)
                                    work_ = BackgroundWork::recordsLoad;
                                else
                                    work_.reset();
                            },
                            [this](const std::string& text) { showMessage(text); }},
        *records_, *clock, environment.bootIdentifier, this);
    connect(loader_.get(), &RecordsLoader::changed, this, &AppModel::publish);
    if (memberInBackground)
        loader_->loadAfter([this, readSession = cloud_->memberSessionReader()] {
            auto read = std::make_shared<CloudAccountController::MemberSessionRead>(readSession());
            return RecordsLoader::Decision{read->directory, read->member,
                                           [this, read] { cloud_->useMemberSessionRead(std::move(*read)); }};
        });
    else
        loader_->load(environment.loadRecordsInBackground);
    publish();
}

void AppModel::readSettings(bool readCourse)
{
    if (readCourse) selection_->restoreSavedCourse();
    settings_->readSaved();
    ai_->loadSaved();
}

} // namespace learnapp
