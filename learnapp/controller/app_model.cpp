#include "learnapp/controller/app_model.hpp"

#include "learnapp/controller/ai/ai_wiring.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/cloud_wiring.hpp"
#include "learnapp/controller/learning_wiring.hpp"
#include "learnapp/controller/mock/mock_wiring.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/session/session_wiring.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/settings_store.hpp"

#include <stdexcept>
#include <utility>

namespace learnapp {

AppModel::AppModel(const Environment& environment, QObject* parent) : QObject(parent), turn_(this)
{
    connect(&turn_, &TurnChanges::changed, this, &AppModel::changed);
    requireFacilities(environment);
    records_ = std::make_unique<RecordsController>(environment.instanceLock);
    aiWiring = std::make_unique<AIWiring>(*this, *records_);
    connect(records_.get(), &RecordsController::changed, this, &AppModel::publish);
    connect(&session_, &SessionLifecycle::changed, this, &AppModel::publish);
    connect(records_.get(), &RecordsController::saved, this, [this] { cloud_->recordsSaved(); });
    connect(records_.get(), &RecordsController::auditWriteFailed, this, [this](const std::string& reason) {
        navigation_->showMessage("异常记录保存失败：" + reason + "。请检查磁盘空间或文件权限后重试；当前题和答案仍保留。");
        publish();
    });
    records_->keepInMemberCache(
        [this] { return cloud_ && cloud_->cloudSession().has_value(); },
        [this](const learnkit::LearningStore&) {
            if (!cloud_) throw std::logic_error("the member cache is gone");
            return cloud_->prepareLiveCache();
        },
        [this] {
            if (cloud_) cloud_->saveCloudCacheInBackground();
        });
    wireNavigation();
    launch(environment);
    wireGate();
    sessionWiring = std::make_unique<SessionWiring>(*this, environment.bootIdentifier, terminate);
    learning = std::make_unique<LearningWiring>(*this, *records_);
    mockWiring = std::make_unique<MockWiring>(
        *this, *learning, [this] { return ai_->engine(); }, environment.bootIdentifier);
    // The course figures are the longest of the dashboard's work after a launch's read: on another
    // thread while the window draws the rest.
    if (environment.loadRecordsInBackground)
        loader_->afterLoaded([this] {
            if (records_->usable()) students().computeCourseInsightsAhead();
        });
}

StudentsController& AppModel::students() { return learning->students(); }

ReportsController& AppModel::reports() { return learning->reports(); }

Activity AppModel::activity() const
{
    const bool explaining = learning && learning->reports().explainingReportID().has_value();
    return {.active = session_.running(),
            .starting = session_.starting(),
            .busy = session_.busy(),
            .calibrating = ai_->calibrating(),
            .cloudBusy = cloud_->cloudBusy(),
            .storageHealthy = records_->usable(),
            .gradingCount = ai_->gradingCount(),
            .explainingReport = explaining,
            .recordsLoading = records_->loading()};
}

PaperPreparationController& AppModel::papers() { return mockWiring->papers(); }

MockExamController& AppModel::mockExam() { return mockWiring->mockExam(); }

AppModel::~AppModel()
{
    // The records file is complete before the member cache's writer goes.
    records_->consolidateNow();
    mockWiring.reset();
    learning.reset();
    sessionWiring.reset();
    cloud_.reset();
}

void AppModel::publish() { turn_.gather(); }

void AppModel::publishNow() { turn_.announceNow(); }

} // namespace learnapp
