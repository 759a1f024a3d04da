/*
 * Answers questions about the current student from the records and carries out the changes to
 * profiles and goals. Figures come from a cache keyed by their inputs; the costly ones can be
 * computed on other threads, whose results return to the main thread as signals. Edits follow one
 * path: check that the moment allows it, validate the value, write it in a single records change,
 * then tell the host and the screens. Who the current student is gets worked out anew on each
 * call, so nothing here has to be refreshed after a switch.
 */
#include "learnapp/controller/students_controller.hpp"

#include "learnapp/controller/background_task.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <future>
#include <memory>

namespace learnapp {

using namespace learnkit;

StudentsController::StudentsController(RecordsAccess& records, Host& host, QObject* parent)
    : QObject(parent), records_(records), host_(host)
{
    // Nothing else tells the screens that "today" has become another day.
    dayWatch_ = host_.repeat("studentDay", dayWatchMilliseconds, [this] { watchDay(); });
    // The first call only remembers the day: day_ is still empty, so no turn is reported.
    watchDay();
}

StudentsController::~StudentsController()
{
    records_.stopReaders(); // a trend computed off the main thread reports to this object
}

void StudentsController::recordsChanged() { Q_EMIT changed(); }

// The day starts at midnight in the student's own time zone. Checks at 23:59 and 00:00 give
// different starts, so the second emits dayChanged(); two checks within one day give the same
// start and stay silent. Switching to a student in another time zone can move the start as well,
// which also counts as a turn.
void StudentsController::watchDay()
{
    const auto now = records_.now();
    const auto day = student().calendar().startOfDay(now);
    const bool turned = day_ && *day_ != day;
    day_ = day;
    if (turned) Q_EMIT dayChanged();
}

StudentProfile StudentsController::student() const { return StudentRecords::current(records_.store(), records_.now()); }

std::vector<const SessionRecord*> StudentsController::studentSessions() const
{
    return records_.studentIndex().sessions(records_.store(), student().id);
}

std::vector<const Attempt*> StudentsController::studentAttempts() const
{
    return records_.studentIndex().attempts(records_.store(), student().id);
}

std::vector<CourseInsight> StudentsController::courseInsights() const
{
    return figures_.courseInsights(records_.store(), records_.studentIndex(), student(), records_.now());
}

void StudentsController::computeCourseInsightsAhead()
{
    using Coming = std::optional<std::vector<CourseInsight>>;
    // Shared, because a std::promise cannot be copied and the task's closure holds it by value.
    auto promise = std::make_shared<std::promise<Coming>>();
    // The future is registered before the work begins, so a request for the same inputs can find
    // it while the figures are still being computed.
    figures_.expectCourseInsights(
        {StudentFigures::courseInsightsInputs(records_.store(), records_.studentIndex(), student(), now()),
         promise->get_future().share()});
    // A change of the records stops the work; the figures are then computed where they are asked for.
    records_.readInBackground(
        [this, promise, student = student(), now = now()](std::stop_token stop) {
            // Either branch fulfils the promise, so a failure reaches a waiting reader as an empty
            // result instead of leaving it waiting.
            try {
                promise->set_value(StudentRecords::courseInsights(records_.store(), student, now, stop));
            } catch (...) {
                promise->set_value(std::nullopt); // computed again where asked for, and failing there
            }
            // Sent after a failure too; the signal says that the attempt is over, not that figures
            // exist.
            postToMainThread(this, [this] { Q_EMIT courseInsightsComputed(); });
        },
        BackgroundExecutor::Pace::asTheWindow);
}

bool StudentsController::courseInsightsAtHand() const
{
    return figures_.courseInsightsAtHand(records_.store(), records_.studentIndex(), student(), records_.now());
}

std::optional<CourseInsight> StudentsController::insight(const std::string& courseCode, Date asOf) const
{
    return figures_.insight(records_.store(), records_.studentIndex(), student(), courseCode, asOf);
}

std::vector<TrendPoint> StudentsController::courseTrend(const std::string& courseCode, Date now) const
{
    return figures_.courseTrend(records_.store(), records_.studentIndex(), student(), courseCode, now);
}

// Never waits. A kept trend is returned at once; otherwise the answer is empty and
// courseTrendKnown() tells the caller when to ask again. Repeated calls with the same inputs, as
// from a screen that repaints, start no second computation while the first one runs.
std::optional<std::vector<TrendPoint>> StudentsController::knownCourseTrend(const std::string& courseCode, Date now)
{
    auto inputs = StudentFigures::trendInputs(records_.store(), records_.studentIndex(), student(), courseCode, now);
    if (const auto* kept = figures_.keptCourseTrend(inputs)) return *kept;
    if (trendComputing_ != inputs) computeCourseTrend(std::move(inputs), courseCode, now);
    return std::nullopt;
}

void StudentsController::computeCourseTrend(StudentFigures::Inputs inputs, const std::string& courseCode, Date now)
{
    // Thirty passes over the course's history: on other threads while the window goes on. A change
    // of the records stops the work; the screen then asks again.
    trendComputing_ = inputs;
    // The student is read here, on the calling thread, and travels with the task by value; a later
    // switch does not affect a computation already under way.
    records_.readInBackground(
        [this, inputs = std::move(inputs), student = student(), courseCode, now](std::stop_token stop) {
            auto trend = learnkit::courseTrend(records_.store(), student, courseCode, now, stop);
            // Asked after the computation, so a stop that arrived at any point during it is
            // noticed and a trend that may be cut short is not kept.
            const bool stopped = stop.stop_requested();
            // The cache and the mark are updated back on the main thread, where knownCourseTrend()
            // reads them, so they need no lock.
            postToMainThread(this, [this, inputs, stopped, trend = std::move(trend)]() mutable {
                // A request for another course may have replaced the mark meanwhile; clearing it
                // then would let that course be computed twice.
                if (trendComputing_ == inputs) trendComputing_.reset();
                if (!stopped) figures_.keepCourseTrend(inputs, std::move(trend));
                Q_EMIT courseTrendKnown();
            });
        },
        BackgroundExecutor::Pace::asTheWindow);
}

std::vector<DailyCourseProgress> StudentsController::todayCourseProgress() const
{
    return figures_.todayProgress(records_.store(), records_.studentIndex(), student(), records_.now());
}

Date StudentsController::latestStudentGradingDate() const
{
    return figures_.latestGradingDate(records_.store(), records_.studentIndex(), student());
}

std::optional<StudyReport> StudentsController::latestReport() const
{
    return StudentRecords::latestReport(records_.store(), student().id);
}

std::string StudentsController::scoreText(std::optional<double> score) const
{
    // The namespace is needed: without it the name finds this member, which hides the free
    // function.
    return learnkit::scoreText(score, host_.gradeStyle(), host_.gradeScale());
}

std::string StudentsController::courseScoreText(const CourseInsight& insight) const
{
    return learnkit::courseScoreText(insight, host_.gradeStyle(), host_.gradeScale());
}

// Besides the current activity it looks into the records, because a session left open there blocks
// a switch even when none is active in this run.
bool StudentsController::canManagePersonalProfile() const
{
    const auto a = host_.activity();
    if (!records_.storageHealthy() || a.cloudBusy || a.active || a.starting || a.busy || a.calibrating) return false;
    return !StudentRecords::anySessionOpen(records_.store());
}

// The administrator's counterpart: it needs the settings open, and does not search the records for
// open sessions.
bool StudentsController::administratorMayEdit() const
{
    const auto a = host_.activity();
    return records_.storageHealthy() && host_.settingsOpen() && !a.active && !a.starting && !a.busy && !a.calibrating;
}

// Refusals and unknown ids are ignored without a word; only a failed write is shown.
// useStudentProfile() makes similar checks but throws, which leaves its sheet open with the
// reason.
void StudentsController::switchStudent(const Uuid& id)
{
    if (!canManagePersonalProfile()) return;
    const auto& students = records_.store().students;
    if (std::none_of(students.begin(), students.end(), [&](const StudentProfile& p) { return p.id == id; })) return;
    try {
        activateStudent(id);
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
    }
}

void StudentsController::activateStudent(const Uuid& id)
{
    // Choosing the student who is already active writes nothing and does not notify the host.
    if (records_.store().activeStudentID == id) return;
    records_.change([&](RecordsEdit& s) { s.activeStudentID = id; });
    host_.studentChanged();
    Q_EMIT changed();
}

void StudentsController::useStudentProfile(const Uuid& id)
{
    const auto& students = records_.store().students;
    const bool known = std::any_of(students.begin(), students.end(), [&](const StudentProfile& p) { return p.id == id; });
    if (!canManagePersonalProfile() || !host_.profileSheetOpen() || !known)
        throw StudyError::service("请先完成当前学习会话，再选择自己的资料。");
    // The sheet closes last, so a failed write leaves it open.
    activateStudent(id);
    host_.closeProfileSheet();
}

void StudentsController::savePersonalProfile(const std::string& name, const std::string& timeZoneID,
                                             const CourseIntegers& dailyCourseTargets, std::int64_t weeklyDays, bool createNew)
{
    if (!canManagePersonalProfile() || !host_.profileSheetOpen())
        throw StudyError::service("请结束当前会话后，从个人资料入口保存。");
    const auto trimmedName = text::trimmed(name);
    const auto current = student();
    // When editing, the student's own id is exempt, so keeping the name is no clash; a new profile
    // has no such exemption.
    if (StudentRecords::nameTaken(records_.store(), trimmedName, createNew ? std::nullopt : std::optional<Uuid>(current.id)))
        throw StudyError::service("已有同名资料，请选择已有资料或使用不同昵称。");

    // Starting from the current profile keeps what the sheet does not offer, such as the id, the
    // creation time and the daily target.
    StudentProfile profile = current;
    if (createNew) {
        profile = {};
        profile.id = Uuid::random();
        profile.createdAt = records_.now();
        profile.dailyTarget = StudentProfile::defaultDailyTarget;
    }
    profile.name = trimmedName;
    profile.timeZoneID = timeZoneID;
    profile.dailyCourseTargets = dailyCourseTargets;
    profile.weeklyDays = weeklyDays;
    // Validation comes before the records are touched, so an invalid profile throws with nothing
    // written.
    persistStudent(profile.validated());
    host_.closeProfileSheet();
}

void StudentsController::saveStudent(const StudentProfile& profile)
{
    if (!administratorMayEdit()) throw StudyError::service("请在存储正常时进入管理员设置管理学生。");
    persistStudent(profile.validated());
}

void StudentsController::persistStudent(const StudentProfile& profile)
{
    const auto& students = records_.store().students;
    // Worked out before the change, because afterwards the profile is in the list either way and
    // the check below could not tell a new one.
    const bool known = std::any_of(students.begin(), students.end(), [&](const StudentProfile& p) { return p.id == profile.id; });
    records_.change([&](RecordsEdit& r) {
        // Only the profiles, the active id and the goals take part; the long lists are not copied.
        LearningStore people;
        people.students = r.students();
        people.activeStudentID = r.activeStudentID();
        people.studyGoals = r.studyGoals();
        // An existing profile is replaced in place and the active student stays; a new one is
        // appended and becomes active at once.
        if (known) {
            *std::find_if(people.students.begin(), people.students.end(), [&](const StudentProfile& p) {
                return p.id == profile.id;
            }) = profile;
        } else {
            people.students.push_back(profile);
            people.activeStudentID = profile.id;
        }
        people.bootstrapInsights(records_.now());
        r.students = std::move(people.students);
        r.activeStudentID = people.activeStudentID;
        // Compared by number: three goals before and three after leave the stored list unwritten,
        // while a fourth one replaces it.
        if (people.studyGoals.size() != r.studyGoals.size()) r.studyGoals = std::move(people.studyGoals);
    });
    // A new profile has just become the active one, so the host must hear of it as of a switch.
    if (!known) host_.studentChanged();
    Q_EMIT changed();
}

void StudentsController::saveGoal(const std::string& courseCode, std::optional<CourseTier> tier,
                                  const std::set<std::string>& chapters)
{
    if (!administratorMayEdit()) throw StudyError::service("请在存储正常时进入管理员设置管理考试目标。");
    StudyGoal goal;
    goal.id = Uuid::random();
    goal.studentID = student().id;
    goal.courseCode = courseCode;
    goal.examYear = CambridgeCurriculum::examYear;
    goal.tier = tier;
    goal.chapterIDs = chapters;
    goal.createdAt = records_.now();
    // Throws on an invalid goal before anything is compared or written.
    goal.validated();

    const auto* latest = records_.store().goal(goal.studentID, courseCode, StudentRecords::distantFuture);
    // An unchanged tier and chapter set adds no duplicate and sends no signal. A real change is
    // appended as a new goal with its own time, and the earlier ones stay in the records.
    if (latest && latest->tier == tier && latest->chapterIDs == chapters) return;
    records_.change([&](RecordsEdit& s) { s.studyGoals.push_back(goal); });
    host_.goalRecorded();
    Q_EMIT changed();
}

// A recommendation may be older than the goal, so its knowledge point is looked up again among the
// targets of the present goal before practice begins.
void StudentsController::startTargeted(const PracticeRecommendation& recommendation)
{
    const auto a = host_.activity();
    if (a.active || a.starting || a.busy) return;
    if (!host_.aiConfiguration().enabled) {
        host_.showMessage("针对细分考点练习需要启用远程模型服务。");
        return;
    }
    const auto* goal = records_.store().goal(student().id, recommendation.courseCode, StudentRecords::distantFuture);
    std::optional<KnowledgePoint> point;
    // Core stands in both when there is no goal and when the goal names no tier.
    const auto tier = goal && goal->tier ? *goal->tier : CourseTier::core;
    if (goal) {
        const auto targets
            = KnowledgeCatalog::targets(KnowledgeCatalog::eligible(goal->courseCode, tier, goal->chapterIDs), tier);
        const auto found = std::find_if(targets.begin(), targets.end(),
                                        [&](const KnowledgePoint& p) { return p.coverageKey() == recommendation.knowledgeID; });
        // Copied, because the list it was found in ends with this block.
        if (found != targets.end()) point = *found;
    }
    // Covers a missing goal as well as a point outside it. Past this check the goal cannot be
    // null, since a point is only ever found through one.
    if (!point) {
        host_.showMessage("该推荐已不在当前考试目标内，请生成最新报告。");
        return;
    }
    host_.practise({goal->courseCode, tier, point->chapterID(), point->coverageKey()});
}

} // namespace learnapp
