// Practice start: refuse while anything else runs, fetch the first question off the main thread,
// write and save the session record, and only then lock down. The session becomes active when the
// lock-down reports back (didLock). The next question after an answer comes the same way.
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/lock_port.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/ai/ai_question_provider.hpp"
#include "learnkit/curriculum/knowledge_coverage.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

// The first text is shown in the message line, the second goes only into the audit event of a
// refused strict start.
const std::string strictUnavailable = "正式评估模式需要系统自动评估模式，Linux 不提供。当前版本可使用专注模式进行功能试用。";
const std::string strictUnavailableDetail = "当前构建未配置自动评估权限，未开始练习。";

} // namespace

SessionFlowController::SessionFlowController(SessionParts parts, QObject* parent) : QObject(parent), SessionComponent(parts) {}

SessionFlowController::~SessionFlowController()
{
    // The ticker's callback holds `this`, so it stops before anything else here; a start that is
    // still fetching is then cancelled.
    heartbeat_.reset();
    if (startTask_) startTask_->cancel();
}

void SessionFlowController::start()
{
    if (host_.cloudBusy() || host_.cloudRestoring() || !host_.canBeginWork() || host_.profileSheetOpen()) return;
    if (!records_.healthy() || selection_.selected().empty()) return;

    // Checked before the provider is built and before beginStart, so a refused strict start has no
    // starting state to undo. A missing lock port counts as unavailable.
    if (host_.strictMode() && (!host_.lock() || !host_.lock()->assessmentAvailable())) {
        refuseStrictStart();
        return;
    }
    try {
        // Throws when the chosen practice target does not fit the course tier. At this point
        // session_ is not yet starting, so the message is all that is needed.
        configureAIProviderIfNeeded();
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
        Q_EMIT changed();
        return;
    }

    session_.beginStart();
    host_.showMessage(std::nullopt);
    // The wall-clock time dates the waiting span and the uptime measures it. Pressed at uptime
    // 100.0 and opened at 103.5, the span lasts 3.5 seconds even if the wall clock was changed in
    // between.
    const auto pressedAt = clock_.now();
    const auto pressedUptime = clock_.uptime();
    // Renewed before the callback below copies the token, so that token belongs to this start
    // alone and results of earlier fetches no longer match.
    practice_.renewGeneration();
    startTask_ = fetchQuestion(std::nullopt, std::nullopt,
                               [this, token = practice_.generation(), pressedAt, pressedUptime](TaskResult<Question> fetched) {
                                   finishStart(token, pressedAt, pressedUptime, std::move(fetched));
                               });
    Q_EMIT changed();
}

void SessionFlowController::refuseStrictStart()
{
    host_.showMessage(strictUnavailable);
    host_.appendAudit(AuditKind::assessmentStartFailed, strictUnavailableDetail);
    Q_EMIT changed();
}

void SessionFlowController::finishStart(const Uuid& token, Date pressedAt, double pressedUptime, TaskResult<Question> fetched)
{
    // Evaluated afresh at each use. Every step that touches session_ or startTask_ asks it first,
    // because a late result would otherwise abandon a newer start or drop its task handle.
    const auto current = [&] { return practice_.generation() == token; };
    try {
        const auto first = fetched.get();
        // A cancelled or superseded start drops its question.
        if (!current() || !session_.starting()) throw Cancelled{};
        openSession(first, pressedAt, pressedUptime);
    } catch (const Cancelled&) {
        // A cancellation ends the start without a message, while other failures, including a
        // record that could not be saved, show their text.
        if (current()) session_.abandonStart();
    } catch (const std::exception& e) {
        if (current()) {
            session_.abandonStart();
            host_.showMessage(e.what());
        }
    }
    if (current()) startTask_ = std::nullopt;
    Q_EMIT changed();
}

// Throws when the record cannot be saved; the store is then as before.
void SessionFlowController::openSession(const Question& first, Date pressedAt, double pressedUptime)
{
    auto chapterIDs
        = std::vector<std::string>(selection_.selected().begin(), selection_.selected().end()); // a set: already ascending
    // One reading serves as the start, the last sign of life and the end of the waiting span, so
    // the three agree exactly.
    const auto now = clock_.now();
    SessionRecord record(chapterIDs, selection_.source(), host_.strictMode() ? "assessment" : "focus", host_.bootIdentifier());
    record.startedAt = now;
    record.lastSeenAt = now;
    // The record carries its question from the first save on, so a session left open before any
    // answer still has something to show again.
    record.practiceCheckpoint = PracticeCheckpoint::unanswered(first);
    record.studentID = host_.student().id;
    if (const auto goal = host_.currentGoal()) record.goalID = goal->id;

    // The archived question, the session and its waiting span belong to one change, so a failed
    // save leaves no session without its question and no span without its session.
    records_.change([&](RecordsEdit& records) {
        archiveQuestion(first);
        records.sessions.push_back(record);
        // The wait for the first question, stored even when it took no time.
        records.timeSpans.emplace_back(record.id, std::nullopt, StudyPhase::waiting, pressedAt, now,
                                       clock_.uptime() - pressedUptime);
    });

    // Reached only when the save succeeded. After a throw practice_ has no session opened and
    // finishStart merely abandons the start.
    practice_.open(record.id, first);
    practice_.warnFocus(std::nullopt);
    // The wait up to here is in the span stored above; this phase covers the time from now until
    // didLock switches to answering.
    enterPhase(StudyPhase::waiting);

    selection_.saveChapters();
    // Must stay last: in focus mode the guard calls didLock before returning, and didLock reads
    // the open session and replaces the waiting phase.
    host_.lockDown();
}

void SessionFlowController::openMockSession(const SessionRecord& record, std::optional<Question> first)
{
    practice_.open(record.id, std::move(first));
    selection_.chooseChapters(std::set<std::string>(record.chapterIDs.begin(), record.chapterIDs.end()));
    practice_.warnFocus(std::nullopt);
    // This path does not pass through start(), so the starting state is set here. It has to
    // precede lockDown, whose didLock goes no further unless session_ accepts the lock.
    session_.beginStart();
    Q_EMIT changed();
    host_.lockDown();
}

void SessionFlowController::cancelStarting()
{
    // Only the fetching stage can be cancelled. Once practice_ has a session ID the record is
    // already saved, and the outcome of the lock-down decides what happens to it.
    if (!session_.starting() || session_.running() || practice_.sessionID()) return;
    if (startTask_) startTask_->cancel();
    startTask_ = std::nullopt;
    session_.abandonStart();
    // Checking starting() alone would not be enough: if the student cancels and presses start
    // again, it is true once more when the first fetch reports. The new generation makes that
    // first result stale.
    practice_.renewGeneration();
    Q_EMIT changed();
}

void SessionFlowController::configureAIProviderIfNeeded()
{
    // Returning here leaves the current question source in place.
    if (!selection_.usingCambridge() || !ai_.configuration().enabled) return;
    auto targets = KnowledgeCatalog::targets(host_.knowledgePoints(), selection_.courseTier());
    if (const auto& key = selection_.practiceTargetKey()) {
        // A chosen target narrows the list to its one key. If nothing remains, the key is not in
        // this tier, and the start fails rather than practising other points.
        std::erase_if(targets, [&](const KnowledgePoint& point) { return point.coverageKey() != *key; });
        if (targets.empty()) throw StudyError::service("推荐考点与当前练习层级不一致，请重新选择。");
    }
    // Voided attempts do not use up their question: with Q1 answered and Q2 voided, only Q1 is in
    // the set. Unanswered attempts do count.
    std::set<std::string> used;
    for (const auto* attempt : host_.studentAttempts())
        if (!attempt->isVoided()) used.insert(attempt->questionID);
    const auto tier = selection_.courseTier();
    // Coverage, evidence and used IDs are taken as they stand at this start. Later calls of next()
    // refresh only the evidence on this same source.
    selection_.useProvider(std::make_shared<AIQuestionProvider>(ai_.engine(), std::move(targets), tier,
                                                                KnowledgeCatalog::requirementCoverage(host_.practiceAttempts()),
                                                                host_.practiceEvidence(), std::move(used)),
                           "Cambridge IGCSE 2027 · " + selection_.courseCode() + " · " + std::string(learnkit::rawValue(tier))
                               + " · 大纲约束 AI 原创题");
}

void SessionFlowController::archiveQuestion(const Question& candidate)
{
    // Only generated questions are archived. The first copy stored under an ID stays, and a
    // repeated one is ignored. The note does not save by itself, so callers run this inside a
    // change.
    if (!candidate.generated) return;
    records_.note([&](RecordsEdit& records) {
        const auto& archive = records.questionArchive;
        const bool known = std::any_of(archive.begin(), archive.end(), [&](const Question& q) { return q.id == candidate.id; });
        if (!known) records.questionArchive.push_back(candidate);
    });
}

TaskHandle SessionFlowController::fetchQuestion(std::optional<std::string> excluding,
                                                std::optional<std::set<std::string>> rejecting,
                                                std::function<void(TaskResult<Question>)> done)
{
    // Source and chapters are captured on the main thread, so the task reads no controller state
    // and a later change of chapters does not affect a fetch under way.
    return runInBackground<Question>(
        this,
        [source = selection_.provider(), chapterIDs = selection_.selected(), excluding = std::move(excluding),
         rejecting = std::move(rejecting)](std::stop_token stop) {
            // Tests the optional, not the set: an empty set of rejected IDs still takes the longer
            // form. start() passes no set, next() passes the voided questions.
            if (rejecting) return source->next(chapterIDs, excluding, *rejecting, stop);
            return source->next(chapterIDs, excluding, stop);
        },
        std::move(done));
}

// The next question after a submitted answer. Its result is used only while the session it was
// asked for is still the one on screen.
void SessionFlowController::next()
{
    if (!session_.running() || !practice_.submitted() || host_.busy() || session_.interrupted()) return;
    host_.setFetchingNext(true);
    enterPhase(StudyPhase::waiting);
    practice_.renewGeneration();
    auto shownID = practice_.question() ? std::optional(practice_.question()->id) : std::nullopt;
    // The AI source chooses its next point from the student's evidence as it stands now.
    if (const auto ai = std::dynamic_pointer_cast<AIQuestionProvider>(selection_.provider()))
        ai->updateEvidence(host_.practiceEvidence());
    // The handle is not kept, so a result that no longer applies is dropped by its token instead
    // of being cancelled.
    fetchQuestion(
        std::move(shownID), host_.voidedQuestionIDs(),
        [this, token = practice_.generation()](TaskResult<Question> fetched) { showFetchedQuestion(token, std::move(fetched)); });
    Q_EMIT changed();
}

void SessionFlowController::showFetchedQuestion(const Uuid& token, TaskResult<Question> fetched)
{
    try {
        auto fresh = fetched.get();
        // The token matters even when both state checks pass: an interruption renews the
        // generation, so a question requested before it is not shown after the resume.
        if (session_.running() && !session_.interrupted() && practice_.generation() == token) {
            // The copy for the rollback is taken now, after the wait, not before it.
            records_.change([&](RecordsEdit& records) {
                archiveQuestion(fresh);
                if (const auto index = host_.currentSessionIndex())
                    records.sessions[*index].practiceCheckpoint = PracticeCheckpoint::unanswered(fresh);
            });
            // Follows the save, so after a failure the old question stays on screen and the stored
            // checkpoint still describes it.
            practice_.showQuestion(std::move(fresh));
            practice_.markShown(clock_.now());
            // If focus was lost during the wait, the question begins paused and no answering time
            // runs until the window is back.
            enterPhase(practice_.focusWarning() ? StudyPhase::paused : StudyPhase::answering);
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // Shown even when the session has moved on: the student asked for this question.
        host_.showMessage(e.what());
    }
    host_.setFetchingNext(false);
    // Still waiting here means no new question was shown, so the student returns to reviewing the
    // answered one. After a success the phase is already answering or paused.
    if (session_.running() && !session_.interrupted() && practice_.phase() == StudyPhase::waiting)
        enterPhase(StudyPhase::reviewing);
    Q_EMIT changed();
}

} // namespace learnapp
