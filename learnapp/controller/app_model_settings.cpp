// The curriculum as the source, and the administrator's settings. Changed only between sessions; each is kept in the
// user defaults for the next launch.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/settings_store.hpp"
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

void AppModel::restoreCambridge()
{
    if (!canBeginWork()) return;
    leaveBank([this] { selection_->useCambridge(); });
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
    dismiss(Sheet::settings);
    publish();
}

} // namespace learnapp
