#pragma once

#include "learnkit/curriculum/question_provider.hpp"
#include "learnkit/records/chapter.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/study_goal.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnapp {

class SettingsStore;

// What the next practice covers: the question source (a course and tier of the curriculum, a bank or
// the demo questions), its chapters and the chosen ones, and a recommended point to practise. The
// course, tier and chapter choice are kept in the settings for the next launch.
class CourseSelectionController final : public QObject {
    Q_OBJECT

public:
    // What the selection needs of the rest of the controller.
    struct Host {
        // No session runs or starts and no background work holds practice back.
        std::function<bool()> canBeginWork;
        // No session runs or starts.
        std::function<bool()> sessionIdle;
        // The current student's latest goal for a course.
        std::function<std::optional<learnkit::StudyGoal>(const std::string& courseCode)> goalFor;
        // The course or tier changed: what was prepared for the old one no longer applies.
        std::function<void()> courseChanged;
    };

    // Starts with the demo questions, all offered from `provider` when one is given.
    CourseSelectionController(Host host, std::shared_ptr<SettingsStore> settings,
                              std::shared_ptr<learnkit::QuestionProvider> provider, QObject* parent = nullptr);

    const std::vector<learnkit::Chapter>& chapters() const { return chapters_; }
    const std::set<std::string>& selected() const { return selected_; }
    // The source's name as the screens show it.
    const std::string& source() const { return source_; }
    bool usingCambridge() const { return usingCambridge_; }
    const std::string& courseCode() const { return courseCode_; }
    learnkit::CourseTier courseTier() const { return courseTier_; }
    const learnkit::CambridgeCourse* course() const;
    const std::optional<learnkit::QuestionBank>& bank() const { return bank_; }
    const std::shared_ptr<learnkit::QuestionProvider>& provider() const { return provider_; }
    // The recommended point the next practice keeps to; nothing: the chapters rotate.
    const std::optional<std::string>& practiceTargetKey() const { return practiceTargetKey_; }

    // The screens' choices. Course, tier and goal changes are refused silently while anything runs
    // or a bank is in use; the point is dropped only between sessions.
    void toggleChapter(const std::string& chapterID);
    void selectAllChapters();
    void selectCourse(const std::string& code);
    void selectTier(learnkit::CourseTier tier);
    void useExamGoalForPractice();
    void restoreChapterRotation();

    // What the controller sets while it works.
    void chooseChapters(std::set<std::string> chapterIDs);
    void setPracticeTarget(std::optional<std::string> coverageKey);
    // The saved course and tier, all chapters chosen.
    void restoreSavedCourse();
    // The saved chapter choice, when it fits the source.
    void restoreSavedChapters();
    // Keeps the chapter choice for the next launch.
    void saveChapters() const;
    // The curriculum course `code` at `tier`, all its chapters chosen.
    void useCourse(const std::string& code, learnkit::CourseTier tier);
    // The tier of `goal`, or without one the current course's usual tier; the source stays.
    void takeGoalTier(const std::optional<learnkit::StudyGoal>& goal);
    void useCambridge();
    void useBank(const learnkit::QuestionBank& bank, const std::string& label);
    void useDemo();
    // Questions for the next practice from `provider`, named `label`.
    void useProvider(std::shared_ptr<learnkit::QuestionProvider> provider, const std::string& label);

Q_SIGNALS:
    void changed();

private:
    void chooseAll();

    Host host_;
    std::shared_ptr<SettingsStore> settings_;

    std::vector<learnkit::Chapter> chapters_;
    std::set<std::string> selected_;
    std::string source_;
    bool usingCambridge_ = false;
    std::string courseCode_{"0580"};
    learnkit::CourseTier courseTier_ = learnkit::CourseTier::extended;
    std::optional<learnkit::QuestionBank> bank_;
    std::shared_ptr<learnkit::QuestionProvider> provider_;
    std::optional<std::string> practiceTargetKey_;
};

} // namespace learnapp
