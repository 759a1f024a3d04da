/*
 * Keeps the question source, its chapters and the chosen chapter ids in step. useCambridge(),
 * useBank() and useDemo() each replace provider, chapters, bank and label together and choose
 * every chapter, while useProvider() swaps only the provider and label. The screens' course and
 * tier choices first pass a guard, then tell the host through courseChanged() and drop the
 * practice target. At launch the course has to be restored before the chapters, because restoring
 * it chooses all chapters again.
 */
#include "learnapp/controller/selection/course_selection_controller.hpp"

#include "learnapp/platform/settings_store.hpp"
#include "learnkit/curriculum/bank_source.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/demo_source.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

std::set<std::string> idsOf(const std::vector<Chapter>& chapters)
{
    std::set<std::string> ids;
    for (const auto& chapter : chapters) ids.insert(chapter.id);
    return ids;
}

} // namespace

// chapters_ is declared before selected_, so it is already filled when the first two ids are read
// from it; at() would throw if the demo offered fewer than two.
CourseSelectionController::CourseSelectionController(Host host, std::shared_ptr<SettingsStore> settings,
                                                     std::shared_ptr<QuestionProvider> provider, QObject* parent)
    : QObject(parent), host_(std::move(host)), settings_(std::move(settings)),
      chapters_(Chapter::demo()), selected_{chapters_.at(0).id, chapters_.at(1).id}, source_("内置演示题库"),
      provider_(provider ? std::move(provider) : std::make_shared<DemoQuestionProvider>())
{
}

const CambridgeCourse* CourseSelectionController::course() const { return CambridgeCurriculum::courseWithID(courseCode_); }

void CourseSelectionController::toggleChapter(const std::string& chapterID)
{
    // erase() returns how many ids it removed: 0 means the chapter was not chosen, so it is added.
    if (!selected_.erase(chapterID)) selected_.insert(chapterID);
    Q_EMIT changed();
}

void CourseSelectionController::selectAllChapters()
{
    chooseAll();
    Q_EMIT changed();
}

void CourseSelectionController::selectCourse(const std::string& code)
{
    if (!host_.canBeginWork() || !usingCambridge_) return;
    const auto* chosen = CambridgeCurriculum::courseWithID(code);
    if (!chosen) return;
    // Called before the new code is stored, so a callback that asks for the course still gets the
    // old one.
    host_.courseChanged();
    practiceTargetKey_ = std::nullopt;
    // The student's exam goal for the new course decides the tier.
    const auto goal = host_.goalFor(code);
    useCourse(code, goal && goal->tier ? *goal->tier : chosen->defaultTier());
    settings_->setText("courseCode", code);
}

void CourseSelectionController::selectTier(CourseTier tier)
{
    if (!host_.canBeginWork() || !usingCambridge_) return;
    courseTier_ = tier;
    host_.courseChanged();
    practiceTargetKey_ = std::nullopt;
    provider_ = std::make_shared<CambridgeQuestionProvider>(tier);
    settings_->setText("courseTier", learnkit::rawValue(tier));
    Q_EMIT changed();
}

void CourseSelectionController::useExamGoalForPractice()
{
    if (!host_.canBeginWork() || !usingCambridge_) return;
    const auto goal = host_.goalFor(courseCode_);
    if (!goal) return;
    // selectTier() already emits changed() with the old chapters chosen; the signal at the end
    // announces the goal's chapters.
    selectTier(goal->tier.value_or(CourseTier::core));
    selected_ = goal->chapterIDs;
    practiceTargetKey_ = std::nullopt;
    Q_EMIT changed();
}

void CourseSelectionController::restoreChapterRotation()
{
    if (!host_.sessionIdle()) return;
    setPracticeTarget(std::nullopt);
}

void CourseSelectionController::chooseChapters(std::set<std::string> chapterIDs)
{
    selected_ = std::move(chapterIDs);
    Q_EMIT changed();
}

void CourseSelectionController::setPracticeTarget(std::optional<std::string> coverageKey)
{
    practiceTargetKey_ = std::move(coverageKey);
    Q_EMIT changed();
}

void CourseSelectionController::restoreSavedCourse()
{
    auto code = settings_->text("courseCode").value_or("0580");
    // The fallback also keeps the dereference below valid, which relies on the curriculum holding
    // 0580.
    if (!CambridgeCurriculum::courseWithID(code)) code = "0580";
    const auto tier = learnkit::courseTier(settings_->text("courseTier").value_or(""));
    useCourse(code, tier ? *tier : CambridgeCurriculum::courseWithID(code)->defaultTier());
}

void CourseSelectionController::restoreSavedChapters()
{
    const auto saved = settings_->texts("selectedChapters");
    if (!saved) return;
    // With b and c offered, a saved list of a and b keeps b, while a list of only x keeps nothing
    // and leaves the current choice alone.
    const auto offered = idsOf(chapters_);
    std::set<std::string> kept;
    for (const auto& id : *saved)
        if (offered.contains(id)) kept.insert(id);
    // A list from another source is ignored; an empty list is a choice of its own.
    if (saved->empty() || !kept.empty()) chooseChapters(std::move(kept));
}

void CourseSelectionController::saveChapters() const
{
    settings_->setTexts("selectedChapters", std::vector<std::string>(selected_.begin(), selected_.end()));
}

void CourseSelectionController::useCourse(const std::string& code, CourseTier tier)
{
    // Both values have to be set first, since useCambridge() builds the provider, chapters and
    // label from them.
    courseCode_ = code;
    courseTier_ = tier;
    useCambridge();
}

void CourseSelectionController::takeGoalTier(const std::optional<StudyGoal>& goal)
{
    // A goal without a tier counts like no goal: 0580 then gives extended, other courses core.
    const bool extended = courseCode_ == "0580" && course();
    courseTier_ = goal && goal->tier ? *goal->tier : extended ? CourseTier::extended : CourseTier::core;
    Q_EMIT changed();
}

void CourseSelectionController::useCambridge()
{
    usingCambridge_ = true;
    bank_ = std::nullopt;
    provider_ = std::make_shared<CambridgeQuestionProvider>(courseTier_);
    const auto* current = course();
    // An unknown code leaves no chapters, and so an empty choice, instead of failing.
    chapters_ = current ? current->chapters() : std::vector<Chapter>{};
    chooseAll();
    source_ = "Cambridge IGCSE · 2027 · " + (current ? current->title : std::string()) + " " + courseCode_
              + " · 原创练习（难度待校准）";
    Q_EMIT changed();
}

void CourseSelectionController::useBank(const QuestionBank& bank, const std::string& label)
{
    usingCambridge_ = false;
    bank_ = bank;
    provider_ = std::make_shared<BankQuestionProvider>(bank);
    chapters_ = bank.chapters;
    chooseAll();
    source_ = label;
    Q_EMIT changed();
}

void CourseSelectionController::useDemo()
{
    usingCambridge_ = false;
    bank_ = std::nullopt;
    provider_ = std::make_shared<DemoQuestionProvider>();
    chapters_ = Chapter::demo();
    chooseAll();
    source_ = "内置演示题库";
    Q_EMIT changed();
}

void CourseSelectionController::useProvider(std::shared_ptr<QuestionProvider> provider, const std::string& label)
{
    // Chapters, chosen ids, bank and the curriculum flag stay as they were.
    provider_ = std::move(provider);
    source_ = label;
    Q_EMIT changed();
}

// Callers fill chapters_ first and emit changed() themselves afterwards.
void CourseSelectionController::chooseAll() { selected_ = idsOf(chapters_); }

} // namespace learnapp
