/*
 * Keeps the settings in memory and copies them to the store only in save(). Reading falls back to
 * a default for each missing value, while saving first checks the whole input, so a rejected scale
 * leaves both the store and the memory as they were. Two setters change memory alone, for values
 * that are not meant to be stored yet.
 */
#include "learnapp/controller/settings/settings_controller.hpp"

#include "learnapp/platform/settings_store.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// Thresholds are taken by position, A to D, and E is fixed at 0: "80", "70", "60", "50" gives A
// 80, B 70, C 60, D 50, E 0. Text that is no number, a count other than four or a scale that fails
// validation throws.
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

SettingsController::SettingsController(std::shared_ptr<SettingsStore> store, std::function<bool()> sessionIdle, QObject* parent)
    : QObject(parent), store_(std::move(store)), sessionIdle_(std::move(sessionIdle))
{
}

GradeScale SettingsController::defaultGradeScale() { return {{{"A", 80}, {"B", 70}, {"C", 60}, {"D", 50}, {"E", 0}}}; }

void SettingsController::readSaved()
{
    // Only this exact text selects letters; any other text, or none, reads as percentage.
    gradeStyle_ = store_->text("gradeStyle") == "A–E 等级" ? GradeStyle::letters : GradeStyle::percentage;
    strictMode_ = store_->boolean("strictMode").value_or(false);
    bankEndpoint_ = store_->text("endpoint").value_or("");
    if (const auto bytes = store_->bytes("gradeScale")) {
        try {
            // Decoded and validated in a local first, so a throw leaves gradeScale_ as it was.
            auto scale = json::decode<GradeScale>(*bytes);
            scale.validated();
            gradeScale_ = std::move(scale);
        } catch (const std::exception&) {
        }
    }
    Q_EMIT changed();
}

void SettingsController::save(const std::vector<std::string>& thresholds, GradeStyle style, bool strict,
                              const std::string& bankEndpoint)
{
    if (!sessionIdle_()) return;
    // Must stay ahead of the first write, because it is the step that rejects bad input.
    auto scale = scaleFrom(thresholds);
    store_->setText("gradeStyle", learnkit::rawValue(style));
    store_->setBoolean("strictMode", strict);
    store_->setText("endpoint", bankEndpoint);
    store_->setBytes("gradeScale", json::encode(scale));
    gradeScale_ = std::move(scale);
    gradeStyle_ = style;
    strictMode_ = strict;
    bankEndpoint_ = bankEndpoint;
    Q_EMIT saved();
    Q_EMIT changed();
}

void SettingsController::setBankEndpoint(const std::string& address)
{
    bankEndpoint_ = address;
    Q_EMIT changed();
}

void SettingsController::resumeStrictMode(bool strict)
{
    strictMode_ = strict;
    Q_EMIT changed();
}

} // namespace learnapp
