// Course, tier and the administrator's settings. Changed only between sessions; each is kept in the
// user defaults for the next launch.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

GradeScale scaleFrom(const std::vector<std::string>& thresholds)
{
    std::vector<double> minimums;
    for (const auto& text : thresholds) {
        const auto value = numbers::parseDouble(text);
        if (!value) throw StudyError::service("请输入有效的等级分数。");
        minimums.push_back(*value);
    }
    if (minimums.size() != 4) throw StudyError::service("缺少等级边界。");
    GradeScale scale{{{"A", minimums[0]}, {"B", minimums[1]}, {"C", minimums[2]}, {"D", minimums[3]}, {"E", 0}}};
    scale.validated();
    return scale;
}

} // namespace

void AppModel::selectCourse(const std::string& code)
{
    if (!canBeginWork() || !usingCambridge()) return;
    const auto* chosen = CambridgeCurriculum::courseWithID(code);
    if (!chosen) return;
    courseCode = code;
    papers().dropPreparedPaper();
    practiceTargetKey = std::nullopt;
    // The student's exam goal for the new course decides the tier.
    const auto goal = currentGoal();
    courseTier = goal && goal->tier ? *goal->tier : chosen->defaultTier();
    configureCambridge();
    defaults->setText("courseCode", code);
    publish();
}

void AppModel::selectTier(CourseTier tier)
{
    if (!canBeginWork() || !usingCambridge()) return;
    courseTier = tier;
    papers().dropPreparedPaper();
    practiceTargetKey = std::nullopt;
    currentProvider = std::make_shared<CambridgeQuestionProvider>(tier);
    defaults->setText("courseTier", learnkit::rawValue(tier));
    publish();
}

void AppModel::restoreCambridge()
{
    if (!canBeginWork()) return;
    leaveBank([this] { configureCambridge(); });
}

void AppModel::saveSettings(const std::vector<std::string>& thresholds, GradeStyle style, bool strict,
                            const std::string& bankEndpoint)
{
    if (!session_.idle()) return;
    auto scale = scaleFrom(thresholds);
    gradeScale = scale;
    gradeStyle = style;
    strictMode = strict;
    endpoint = bankEndpoint;
    defaults->setText("gradeStyle", learnkit::rawValue(style));
    defaults->setBoolean("strictMode", strict);
    defaults->setText("endpoint", bankEndpoint);
    defaults->setBytes("gradeScale", json::encode(scale));
    if (sheet_ == Sheet::settings) sheet_ = std::nullopt;
    publish();
}

} // namespace learnapp
