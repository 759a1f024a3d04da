#pragma once

#include "learnkit/records/grade_scale.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace learnapp {

class SettingsStore;

// The administrator's settings: strict mode, how grades read and their scale, and the question-bank
// server. Changed only between sessions; each is kept in the settings store for the next launch.
class SettingsController final : public QObject {
    Q_OBJECT

public:
    // `sessionIdle`: no session runs or starts, so the settings may change.
    SettingsController(std::shared_ptr<SettingsStore> store, std::function<bool()> sessionIdle, QObject* parent = nullptr);

    bool strictMode() const { return strictMode_; }
    learnkit::GradeStyle gradeStyle() const { return gradeStyle_; }
    const learnkit::GradeScale& gradeScale() const { return gradeScale_; }
    // The question-bank server as typed; checked when a fetch uses it.
    const std::string& bankEndpoint() const { return bankEndpoint_; }

    // The saved settings; an unusable saved scale is ignored without a word.
    void readSaved();
    // Keeps the settings sheet's values. Invalid thresholds throw StudyError and change nothing;
    // refused silently while a session runs or starts.
    void save(const std::vector<std::string>& thresholds, learnkit::GradeStyle style, bool strict,
              const std::string& bankEndpoint);
    // The address typed for a fetch, before the settings are saved.
    void setBankEndpoint(const std::string& address);
    // A reopened session runs in the mode it began in; the saved setting stays.
    void resumeStrictMode(bool strict);

    static learnkit::GradeScale defaultGradeScale();

Q_SIGNALS:
    void changed();
    // The settings sheet's values were kept.
    void saved();

private:
    std::shared_ptr<SettingsStore> store_;
    std::function<bool()> sessionIdle_;

    bool strictMode_ = false;
    learnkit::GradeStyle gradeStyle_ = learnkit::GradeStyle::percentage;
    learnkit::GradeScale gradeScale_ = defaultGradeScale();
    std::string bankEndpoint_;
};

} // namespace learnapp
