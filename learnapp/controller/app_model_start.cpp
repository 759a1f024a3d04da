// Practice start: refuse while anything else runs, fetch the first question off the main thread,
// write and save the session record, and only then lock down. The session becomes active when the
// lock-down reports back (didLock).
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/ai/ai_question_provider.hpp"
#include "learnkit/curriculum/knowledge_coverage.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

const std::string strictUnavailable = "正式评估模式需要系统自动评估模式，Linux 不提供。当前版本可使用专注模式进行功能试用。";
const std::string strictUnavailableDetail = "当前构建未配置自动评估权限，未开始练习。";

} // namespace

// Returns before the session exists: it marks the session as starting, launches the fetch and
// leaves the rest to finishStart(), which runs on the main thread once the question or its failure
// arrives. The early refusals are silent, while a missing assessment mode or a provider that
// cannot be set up leaves a message.
void AppModel::start()
{
    if (cloudBusy() || cloudRestoring() || !canBeginWork() || presented(Sheet::studentProfile)) return;
    if (!storageHealthy() || selection_->selected().empty()) return;

    if (strictMode() && (!lock || !lock->assessmentAvailable())) {
        message = strictUnavailable;
        appendAudit(AuditKind::assessmentStartFailed, strictUnavailableDetail);
        publish();
        return;
    }
    // The provider is set up before beginStart(), so a failure here only has to show its message;
    // there is no starting state to take back.
    try {
        configureAIProviderIfNeeded();
    } catch (const std::exception& e) {
        message = e.what();
        publish();
        return;
    }

    session_.beginStart();
    message = std::nullopt;
    // Both readings are taken at the press. The date becomes the start of the waiting span, and
    // the uptime gives its length as a difference: pressed at uptime 100.0 and opened at 102.5
    // stores 2.5.
    const auto pressedAt = clock->now();
    const auto pressedUptime = clock->uptime();
    // The generation must be renewed before the callback captures it as its token. A fetch left
    // over from an earlier start then carries a different token and cannot touch this one.
    practice_->renewGeneration();
    startTask = fetchQuestion(std::nullopt, std::nullopt,
                              [this, token = practice_->generation(), pressedAt, pressedUptime](TaskResult<Question> fetched) {
                                  finishStart(token, pressedAt, pressedUptime, std::move(fetched));
                              });
    publish();
}

// Runs for success, failure and cancellation alike. The state is taken back only while the token
// is still the current generation; otherwise a newer start or a cancel has already settled it, and
// this late result must not disturb that.
void AppModel::finishStart(const Uuid& token, Date pressedAt, double pressedUptime, TaskResult<Question> fetched)
{
    const auto current = [&] { return practice_->generation() == token; };
    try {
        // get() rethrows what the fetch threw, so a failed fetch and a failed save in
        // openSession() end in the same handlers below.
        const auto first = fetched.get();
        // A cancelled or superseded start drops its question.
        if (!current() || !starting()) throw Cancelled{};
        openSession(first, pressedAt, pressedUptime);
    } catch (const Cancelled&) {
        if (current()) session_.abandonStart();
    } catch (const std::exception& e) {
        if (current()) {
            session_.abandonStart();
            message = e.what();
        }
    }
    // A stale result must leave startTask alone, since it may by now hold the handle of a newer
    // fetch.
    if (current()) startTask = std::nullopt;
    publish();
}

// Throws when the record cannot be saved; the store is then as before.
void AppModel::openSession(const Question& first, Date pressedAt, double pressedUptime)
{
    auto chapterIDs
        = std::vector<std::string>(selection_->selected().begin(), selection_->selected().end()); // a set: already ascending
    const auto now = clock->now();
    SessionRecord record(chapterIDs, selection_->source(), strictMode() ? "assessment" : "focus", bootIdentifier());
    record.startedAt = now;
    record.lastSeenAt = now;
    record.practiceCheckpoint = PracticeCheckpoint::unanswered(first);
    record.studentID = student().id;
    if (const auto goal = currentGoal()) record.goalID = goal->id;

    // The question, the session record and the waiting span go into one change. If it throws, the
    // lines after it do not run, so practice_ is not opened for a session that was never stored.
    records_->change([&](RecordsEdit& records) {
        archiveQuestion(first);
        records.sessions.push_back(record);
        // The wait for the first question, stored even when it took no time.
        records.timeSpans.emplace_back(record.id, std::nullopt, StudyPhase::waiting, pressedAt, now,
                                       clock->uptime() - pressedUptime);
    });

    practice_->open(record.id, first);
    practice_->warnFocus(std::nullopt);
    enterPhase(StudyPhase::waiting);

    selection_->saveChapters();
    lockDown();
}

// Takes a session record that already exists, so nothing is fetched or stored here. The chapter
// choice is set from the record, and the starting state is entered just before the lock-down,
// which follows the same path as a normal start.
void AppModel::openMockSession(const SessionRecord& record, std::optional<Question> first)
{
    practice_->open(record.id, std::move(first));
    selection_->chooseChapters(std::set<std::string>(record.chapterIDs.begin(), record.chapterIDs.end()));
    practice_->warnFocus(std::nullopt);
    session_.beginStart();
    publish();
    lockDown();
}

// Focus mode finishes within this call, because didLock() is called directly. In assessment mode
// the function returns while the session is still starting.
void AppModel::lockDown()
{
    if (strictMode()) {
        // The assessment session's callback reports the outcome: didLock or lockFailed.
        if (lock) lock->beginAssessment();
        return;
    }
    if (lock) lock->enterFocus();
    didLock();
}

void AppModel::cancelStarting()
{
    // Once openSession() has given practice_ a session id, the record is stored and the lock-down
    // is under way, so the start can no longer be dropped here.
    if (!starting() || active() || practice_->sessionID()) return;
    if (startTask) startTask->cancel();
    startTask = std::nullopt;
    session_.abandonStart();
    // Asking the task to stop is not enough, as the fetch may already have finished with its
    // result queued. With a new generation, finishStart() finds its token outdated and drops the
    // question.
    practice_->renewGeneration();
    publish();
}

// Builds a new provider for each start, so it reflects the attempts and evidence recorded up to
// now. Without the Cambridge source or with AI switched off, the current provider stays.
void AppModel::configureAIProviderIfNeeded()
{
    if (!selection_->usingCambridge() || !aiConfiguration().enabled) return;
    auto targets = KnowledgeCatalog::targets(knowledgePoints(), selection_->courseTier());
    // A chosen target narrows the list to its own key: with keys A, B and C and the choice B, one
    // point remains. A choice that is not in this tier leaves none and throws, which start() shows
    // as its message.
    if (const auto& key = selection_->practiceTargetKey()) {
        std::erase_if(targets, [&](const KnowledgePoint& point) { return point.coverageKey() != *key; });
        if (targets.empty()) throw StudyError::service("推荐考点与当前练习层级不一致，请重新选择。");
    }
    std::set<std::string> used;
    // Questions of voided attempts are left out of the used set; the ids of the others are handed
    // to the provider.
    for (const auto& attempt : studentAttempts())
        if (!attempt.isVoided()) used.insert(attempt.questionID);
    const auto tier = selection_->courseTier();
    selection_->useProvider(std::make_shared<AIQuestionProvider>(ai_->engine(), std::move(targets), tier,
                                                                 KnowledgeCatalog::requirementCoverage(practiceAttempts()),
                                                                 practiceEvidence(), std::move(used)),
                            "Cambridge IGCSE 2027 · " + selection_->courseCode() + " · " + std::string(learnkit::rawValue(tier))
                                + " · 大纲约束 AI 原创题");
}

// Stores generated questions only, and each id once, so passing the same question again adds
// nothing. openSession() calls it inside its own records change.
void AppModel::archiveQuestion(const Question& candidate)
{
    if (!candidate.generated) return;
    records_->note([&](RecordsEdit& records) {
        const auto& archive = records.questionArchive;
        const bool known = std::any_of(archive.begin(), archive.end(), [&](const Question& q) { return q.id == candidate.id; });
        if (!known) records.questionArchive.push_back(candidate);
    });
}

TaskHandle AppModel::fetchQuestion(std::optional<std::string> excluding, std::optional<std::set<std::string>> rejecting,
                                   std::function<void(TaskResult<Question>)> done)
{
    // The provider, chapters and both filters are captured by value on the main thread, so the
    // worker reads no member of this object and a later change of selection does not affect a
    // running fetch. An absent `rejecting` picks the shorter overload, whereas an empty set still
    // picks the longer one.
    return runInBackground<Question>(
        this,
        [source = selection_->provider(), chapterIDs = selection_->selected(), excluding = std::move(excluding),
         rejecting = std::move(rejecting)](std::stop_token stop) {
            if (rejecting) return source->next(chapterIDs, excluding, *rejecting, stop);
            return source->next(chapterIDs, excluding, stop);
        },
        std::move(done));
}

} // namespace learnapp
