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

#include <QMetaObject>

#include <stdexcept>
#include <utility>

namespace learnapp {

AppModel::AppModel(const Environment& environment, QObject* parent) : QObject(parent)
{
    requireFacilities(environment);
    records_ = std::make_unique<RecordsController>(environment.instanceLock);
    aiWiring = std::make_unique<AIWiring>(*this, *records_);
    connect(records_.get(), &RecordsController::changed, this, &AppModel::publish);
    connect(records_.get(), &RecordsController::saved, this, [this] { cloud_->recordsSaved(); });
    connect(records_.get(), &RecordsController::auditWriteFailed, this, [this](const std::string& reason) {
        showMessage("异常记录保存失败：" + reason + "。请检查磁盘空间或文件权限后重试；当前题和答案仍保留。");
        publish();
    });
    records_->keepInMemberCache(
        [this] { return cloud_ && cloudSession().has_value(); },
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
    sessionWiring = std::make_unique<SessionWiring>(*this, environment.bootIdentifier);
    learning = std::make_unique<LearningWiring>(*this, *records_);
    mockWiring = std::make_unique<MockWiring>(
        *this, *learning, [this] { return ai_->engine(); }, environment.bootIdentifier);
    // The course figures are the longest of the dashboard's work after a launch's read: on another
    // thread while the window draws the rest.
    if (environment.loadRecordsInBackground)
        afterRecordsLoaded([this] {
            if (recordsUsable()) students().computeCourseInsightsAhead();
        });
}

StudentsController& AppModel::students() { return learning->students(); }

ReportsController& AppModel::reports() { return learning->reports(); }

Activity AppModel::activity() const
{
    const bool explaining = learning && learning->reports().explainingReportID().has_value();
    return {.active = active(),
            .starting = starting(),
            .busy = busy(),
            .calibrating = calibrating(),
            .cloudBusy = cloudBusy(),
            .storageHealthy = recordsUsable(),
            .gradingCount = gradingCount(),
            .explainingReport = explaining,
            .recordsLoading = recordsLoading()};
}

PaperPreparationController& AppModel::papers() { return mockWiring->papers(); }

const PaperPreparationController& AppModel::papers() const { return mockWiring->papers(); }

MockExamController& AppModel::mockExam() { return mockWiring->mockExam(); }

const MockExamController& AppModel::mockExam() const { return mockWiring->mockExam(); }

AppModel::~AppModel()
{
    // The records file is complete before the member cache's writer goes.
    records_->consolidateNow();
    mockWiring.reset();
    learning.reset();
    sessionWiring.reset();
    cloud_.reset();
}

std::string_view AppModel::rawValue(Gate gate) { return GateController::rawValue(gate); }

std::optional<AppModel::Gate> AppModel::gateFromRawValue(std::string_view raw) { return GateController::fromRawValue(raw); }

std::string AppModel::builtInCloudEndpoint() { return CloudAccountController::builtInEndpoint(); }

const std::optional<learnkit::CloudSession>& AppModel::cloudSession() const { return cloud_->cloudSession(); }

bool AppModel::cloudBusy() const { return cloud_->cloudBusy(); }

bool AppModel::cloudRestoring() const { return cloud_->cloudRestoring(); }

bool AppModel::cloudLocalMode() const { return cloud_->cloudLocalMode(); }

void AppModel::publish()
{
    if (publishQueued) return;
    publishQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!std::exchange(publishQueued, false)) return; // announced at once since
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void AppModel::publishNow()
{
    publishQueued = false;
    Q_EMIT changed();
}

} // namespace learnapp
