#include "learnapp/controller/app_model.hpp"

#include "learnapp/controller/learning_wiring.hpp"
#include "learnapp/controller/mock/mock_wiring.hpp"
#include "learnapp/platform/boot_id.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/settings_store.hpp"

#include <QMetaObject>

namespace learnapp {

AppModel::Environment AppModel::Environment::application()
{
    Environment environment;
    environment.bootIdentifier = SystemBoot::identifier();
    return environment;
}

AppModel::AppModel(Environment environment, QObject* parent)
    : QObject(parent), records_(std::make_unique<RecordsController>())
{
    connect(records_.get(), &RecordsController::changed, this, &AppModel::publish);
    connect(records_.get(), &RecordsController::saved, this, [this] {
        cloudDirty = true;
        if (cloudSession() && !cloudBusy() && !cloudConflict()) cloudStatus = "本机已保存 · 等待云端同步";
        publish();
    });
    connect(records_.get(), &RecordsController::auditWriteFailed, this, [this](const std::string& reason) {
        message = "异常记录保存失败：" + reason + "。请检查磁盘空间或文件权限后重试；当前题和答案仍保留。";
        publish();
    });
    records_->setWriter([this](const learnkit::LearningStore& records) {
        if (cloudSession()) saveCloudCache();
        else records_->writeRecordsFile(records);
    });
    launch(environment);
    learning = std::make_unique<LearningWiring>(*this);
    // The engine of today: the one given at construction.
    mockWiring = std::make_unique<MockWiring>(*this, *learning, [this] { return givenEngine; });
}

StudentsController& AppModel::students()
{
    return learning->students();
}

ReportsController& AppModel::reports()
{
    return learning->reports();
}

PaperPreparationController& AppModel::papers()
{
    return mockWiring->papers();
}

const PaperPreparationController& AppModel::papers() const
{
    return mockWiring->papers();
}

MockExamController& AppModel::mockExam()
{
    return mockWiring->mockExam();
}

const MockExamController& AppModel::mockExam() const
{
    return mockWiring->mockExam();
}

AppModel::~AppModel()
{
    mockWiring.reset();
    learning.reset();
    heartbeatTimer.reset();
    if (startTask) startTask->cancel();
    if (gradingTask) gradingTask->cancel();
    if (bankTask) bankTask->cancel();
    cloudTimer.reset();
    if (cloudTask) cloudTask->cancel();
}

std::string_view AppModel::rawValue(Gate gate)
{
    switch (gate) {
    case Gate::exit: return "exit";
    case Gate::settings: return "settings";
    case Gate::review: return "review";
    }
    return {};
}

std::optional<AppModel::Gate> AppModel::gateFromRawValue(std::string_view raw)
{
    for (const auto gate : {Gate::exit, Gate::settings, Gate::review})
        if (rawValue(gate) == raw) return gate;
    return std::nullopt;
}

std::set<std::string> AppModel::demoSelection()
{
    const auto& demo = learnkit::Chapter::demo();
    return {demo.at(0).id, demo.at(1).id};
}

learnkit::GradeScale AppModel::defaultGradeScale()
{
    return {{{"A", 80}, {"B", 70}, {"C", 60}, {"D", 50}, {"E", 0}}};
}

std::string AppModel::builtInCloudEndpoint()
{
    return "https://cloud.focusdesk.app";
}

void AppModel::publish()
{
    if (publishQueued) return;
    publishQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            publishQueued = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

} // namespace learnapp
