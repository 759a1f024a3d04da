// Answer submission: the answer on screen becomes a stored attempt, saved together with a
// checkpoint of the screen, so an unexpected exit right after submitting loses nothing.
#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

// The knowledge key an attempt practised, when its question was written for one.
std::optional<std::string> pointKey(const Attempt& attempt)
{
    // Attempts without a snapshot or on questions that were not generated have no key, so they can
    // neither be a retest nor make another attempt one.
    if (!attempt.questionSnapshot || !attempt.questionSnapshot->generated) return std::nullopt;
    return attempt.questionSnapshot->generated->pointKey();
}

} // namespace

void SessionFlowController::submit()
{
    // The dereferences of question and session ID below rely on this check. Refusing an already
    // submitted answer keeps a second press from storing a second attempt.
    if (!session_.running() || session_.interrupted() || host_.busy() || practice_.submitted() || !practice_.question()
        || !practice_.sessionID())
        return;
    const auto& shown = *practice_.question();
    const auto now = clock_.now();

    auto attempt = [&]() -> std::optional<Attempt> {
        if (shown.response) {
            // A drawing without text gets a placeholder as its written answer; the drawing itself
            // is attached before the attempt is stored.
            const bool drawnOnly = practice_.writtenAnswer().empty() && practice_.drawingPNG();
            try {
                return Attempt::typed(*practice_.sessionID(), shown, drawnOnly ? "[附作图答案]" : practice_.writtenAnswer(), now);
            } catch (const std::exception& e) {
                host_.showMessage(e.what());
                return std::nullopt;
            }
        }
        const auto index = practice_.choice();
        // With four options, 0 to 3 pass, while -1, 4 or no choice end the submission without a
        // message. The cast keeps the comparison signed.
        if (!index || *index < 0 || *index >= static_cast<std::int64_t>(shown.options.size())) return std::nullopt;
        return Attempt::choice(*practice_.sessionID(), shown, *index, now);
    }();
    if (!attempt) {
        Q_EMIT changed();
        return;
    }

    // Closed before the copy, so the answering time survives a failed save.
    practice_.setStudyPhase(StudyPhase::reviewing, now, clock_.uptime());
    try {
        records_.change([&](RecordsEdit& records) {
            // Must run before the attempt is added, or it could find itself among the earlier ones
            // and count as a correction. It also needs the answering span closed above, since it
            // sums stored spans.
            decorateAttempt(*attempt);
            attempt->drawingPNG = practice_.drawingPNG();
            records.attempts.push_back(*attempt);
            if (const auto index = host_.currentSessionIndex()) {
                auto& record = records.sessions[*index];
                record.lastSeenAt = now;
                // Submitted state and attempt ID are written out because practice_ learns of them
                // only after the save.
                record.practiceCheckpoint = PracticeCheckpoint{
                    shown, practice_.choice(), practice_.writtenAnswer(), practice_.drawingPNG(), true, attempt->id};
            }
        });
    } catch (const std::exception& e) {
        // The answer stays unsubmitted and its time runs on. If 40 seconds were stored before the
        // failure and 10 more pass before the retry, the new attempt counts 50.
        practice_.setStudyPhase(StudyPhase::answering, clock_.now(), clock_.uptime());
        host_.showMessage(std::string("答题记录保存失败，请重试：") + e.what());
        Q_EMIT changed();
        return;
    }
    // Marked and queued for the AI only now, so neither refers to an attempt that was not saved.
    practice_.markSubmitted(attempt->id);
    ai_.enqueueAI(attempt->id);
    Q_EMIT changed();
}

void SessionFlowController::decorateAttempt(Attempt& attempt) const
{
    auto earlier = host_.studentAttempts();
    // A question whose earlier attempts were all voided or left unanswered counts as new.
    std::erase_if(earlier, [](const Attempt* a) { return a->isVoided() || a->isUnanswered(); });

    // Tested for presence below, because two missing keys would compare equal and link unrelated
    // questions.
    const auto key = pointKey(attempt);
    const auto calendar = host_.student().calendar();
    const auto onAnotherDay = [&](const Attempt& a) { return calendar.startOfDay(a.date) != calendar.startOfDay(attempt.date); };
    // The same question wins over the same point. After Q7 on Monday, Q7 again is a correction on
    // any day; Q9 with the same key is a retest on Tuesday but independent on Monday.
    if (std::any_of(earlier.begin(), earlier.end(), [&](const Attempt* a) { return a->questionID == attempt.questionID; }))
        attempt.purpose = "correction";
    else if (key && std::any_of(earlier.begin(), earlier.end(), [&](const Attempt* a) {
                 return pointKey(*a) == key && onAnotherDay(*a);
             }))
        attempt.purpose = "retest";
    else
        attempt.purpose = "independent";

    std::optional<Date> firstShown;
    double answering = 0;
    // Spans of every phase can set the first showing, but only answering adds time: 40 seconds
    // answering, 20 paused and 15 answering give 55.
    for (const auto& span : records_.store().timeSpans) {
        if (span.sessionID != attempt.sessionID || span.questionID != attempt.questionID) continue;
        if (!firstShown || span.startedAt < *firstShown) firstShown = span.startedAt;
        if (span.phase == StudyPhase::answering) answering += span.seconds;
    }
    // Without a matching span the time noted by practice_ is used, and the answering time is zero.
    attempt.shownAt = firstShown ? firstShown : practice_.questionShownAt();
    attempt.answerSeconds = answering;
}

} // namespace learnapp
