#include "learnkit/insights/report_digest_input.hpp"
#include "learnkit/support/crypto.hpp"
#include "support/question_fixtures.hpp"
#include "support/report_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <limits>
#include <stop_token>

namespace learnkit {
namespace {

StudentProfile profile()
{
    StudentProfile p;
    p.id = *Uuid::parse("11111111-2222-3333-4444-555555555555");
    p.name = "小明/Ming";
    p.timeZoneID = "Asia/Shanghai";
    p.dailyCourseTargets = CourseIntegers{{"0580", 25}};
    p.createdAt = Date(780000000.5);
    return p;
}

Attempt attempt()
{
    auto a = Attempt::choice(*Uuid::parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"), testsupport::choiceQuestion(), 1,
                             Date(780001000));
    a.id = *Uuid::parse("00000000-0000-4000-8000-000000000001");
    a.questionSnapshot.reset();
    a.drawingPNG = json::Bytes{{0x89, 0x50}};
    return a;
}

PaperBlueprint blueprint()
{
    PaperBlueprint b;
    b.id = "0580-p2";
    b.courseCode = "0580";
    b.tier = CourseTier::extended;
    b.title = "Paper 2";
    b.minutes = 90;
    b.marks = 70;
    b.weight = 0.35;
    b.slots = {{"Q1", 3, "written", "Answer all", std::nullopt, {{"AO1", 3}}}};
    return b;
}

StudyTimeSpan span()
{
    StudyTimeSpan s;
    s.id = *Uuid::parse("00000000-0000-4000-8000-0000000000A1");
    s.sessionID = *Uuid::parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    s.phase = StudyPhase::answering;
    s.startedAt = Date(780000900);
    s.endedAt = Date(780001000);
    s.seconds = 99.5;
    return s;
}

SessionRecord mockSession()
{
    SessionRecord s;
    s.id = *Uuid::parse("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    s.startedAt = Date(780000000);
    s.lastSeenAt = Date(780001500);
    s.source = "not in the digest";
    ExamPaper paper;
    paper.blueprint = blueprint();
    paper.questions["Q1"] = testsupport::choiceQuestion("q-1");
    MockSession mock(paper, s.startedAt);
    mock.completedAt = Date(780002000);
    mock.selectedOptions = {"b", "a"};
    s.mock = mock;
    return s;
}

struct Fixture {
    StudentProfile student = profile();
    Attempt answer = attempt();
    SessionRecord session = mockSession();
    StudyTimeSpan time = span();

    ReportDigest::Inputs inputs() const
    {
        ReportDigest::Inputs i;
        i.student = &student;
        i.attempts = {&answer};
        i.goals = {ReportDigest::goalString(testsupport::unitOneMathsGoal())};
        i.sessions = {{&session}};
        i.spans = {&time};
        i.interval = {Date(780000000), 86400};
        return i;
    }
};

// The byte form is ours and fixed: changing it makes every stored report look changed once.
TEST(ReportDigestInput, GoldenBytesAndDigest)
{
    const Fixture f;
    const auto bytes = ReportDigest::encoded(f.inputs());
    // Compact, keys sorted at every level, "/" escaped, absent optionals left out, an interval as
    // start and duration; the same bytes as a sorted-key dump by an independent JSON library.
    EXPECT_EQ(
        bytes,
        R"json({"attempts":[{"chapterID":"c1","correct":true,"date":780001000,"drawingPNG":"iVA=","id":"00000000-0000-4000-8000-000000000001","points":1,"questionID":"q1","selectedIndex":1,"sessionID":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"}],"goals":["6F9619FF-8B86-D011-B42D-00C04FC964FF:0580:Core:cambridge-2027-0580-1"],"interval":{"duration":86400,"start":780000000},"rules":2,"sessions":[{"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","lastSeenAt":780001500,"mock":{"abandoned":false,"blueprint":{"calculator":false,"choicesRequired":{},"courseCode":"0580","id":"0580-p2","marks":70,"minutes":90,"slots":[{"id":"Q1","instructions":"Answer all","kind":"written","marks":3,"objectiveMarks":{"AO1":3}}],"tier":"Extended","title":"Paper 2","weight":0.35},"completedAt":780002000,"questionIDs":{"Q1":"q-1"},"selectedOptions":["a","b"],"voidedSlots":[]},"startedAt":780000000}],"spans":[{"endedAt":780001000,"id":"00000000-0000-4000-8000-0000000000A1","phase":"answering","seconds":99.5,"sessionID":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","startedAt":780000900}],"student":{"createdAt":780000000.5,"dailyCourseTargets":{"0580":25},"dailyTarget":60,"id":"11111111-2222-3333-4444-555555555555","name":"小明\/Ming","timeZoneID":"Asia\/Shanghai","weeklyDays":7}})json");
    EXPECT_EQ(ReportDigest::digest(f.inputs()), "e7791c4952887ce2b168c4cf2f01dec288b576a378706835f882cb9d2b0d5e9f");
}

TEST(ReportDigestInput, NonFiniteNumbersAreWrittenNotRefused)
{
    Fixture f;
    const auto plain = ReportDigest::digest(f.inputs());
    std::set<std::string> digests{plain};
    for (const double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        f.answer.points = odd;
        f.time.seconds = odd;
        digests.insert(ReportDigest::digest(f.inputs()));
    }
    EXPECT_EQ(digests.size(), 4u);
    EXPECT_FALSE(digests.contains(sha256Hex("")));
    f.answer.date = Date(std::numeric_limits<double>::quiet_NaN());
    EXPECT_NE(ReportDigest::encoded(f.inputs()).find(R"("date":"NaN")"), std::string::npos);
}

// The digest is taken piece by piece over a long history: the same hash as of the whole bytes,
// with several elements per list, none, and a big list that spans many pieces.
TEST(ReportDigestInput, DigestIsTheHashOfTheEncodedBytes)
{
    const Fixture f;
    auto second = f.answer;
    second.id = *Uuid::parse("00000000-0000-4000-8000-000000000002");
    second.responseText = std::string(3000, 'x') + "/\"\n";
    auto inputs = f.inputs();
    inputs.attempts = {&f.answer, &second, &f.answer};
    inputs.spans = {&f.time, &f.time};
    EXPECT_EQ(ReportDigest::digest(inputs), sha256Hex(ReportDigest::encoded(inputs)));

    inputs.attempts.clear();
    inputs.goals.clear();
    inputs.sessions.clear();
    EXPECT_EQ(ReportDigest::digest(inputs), sha256Hex(ReportDigest::encoded(inputs)));

    inputs.attempts.assign(1000, &second); // about 3 MB
    EXPECT_EQ(ReportDigest::digest(inputs), sha256Hex(ReportDigest::encoded(inputs)));

    // Sessions in many windows of several threads each: every one in its place.
    std::vector<SessionRecord> sessions(1000, f.session);
    for (int i = 0; i < 1000; ++i) {
        sessions[i].startedAt = Date(780000000.0 + i);
        if (i % 3 != 0) sessions[i].mock.reset();
        inputs.sessions.push_back({&sessions[i]});
    }
    EXPECT_EQ(ReportDigest::digest(inputs), sha256Hex(ReportDigest::encoded(inputs)));
}

// Hash states kept from one digest to the next give the digest taken from scratch, through added
// answers, edits of old ones, a removal, a duplicate id and another list; answers are hashed again
// only from the state before the first that changed.
TEST(ReportDigestInput, KeptHashStatesGiveTheSameDigest)
{
    const Fixture f;
    constexpr std::size_t count = 3 * ReportDigest::AnswerStates::answersPerState + 40;
    const auto numbered = [&](std::size_t i) {
        auto a = f.answer;
        char id[40];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012zX", (i * 7919) % 100000); // stored order is not id order
        a.id = *Uuid::parse(id);
        a.date = Date(780001000.0 + static_cast<double>(i));
        return a;
    };
    std::vector<Attempt> answers;
    for (std::size_t i = 0; i < count; ++i) answers.push_back(numbered(i));
    const auto original = answers;
    RecordChanges changes;
    const auto told = [&](std::size_t index) { changes.tracker("attempts").element(index); };
    auto inputs = f.inputs();
    ReportDigest::AnswerStates kept;
    const auto digestBoth = [&] {
        inputs.attempts.clear();
        for (const auto& a : answers) inputs.attempts.push_back(&a);
        std::stable_sort(inputs.attempts.begin(), inputs.attempts.end(),
                         [](const Attempt* a, const Attempt* b) { return a->id < b->id; });
        const auto fromScratch = ReportDigest::digest(inputs);
        EXPECT_EQ(fromScratch, sha256Hex(ReportDigest::encoded(inputs)));
        kept.follow(answers, changes);
        EXPECT_EQ(ReportDigest::digest(inputs, &kept), fromScratch);
        return fromScratch;
    };
    const auto placeOf = [&](const Attempt& a) {
        return static_cast<std::size_t>(std::find(inputs.attempts.begin(), inputs.attempts.end(), &a) - inputs.attempts.begin());
    };
    const auto first = digestBoth();
    EXPECT_EQ(kept.hashedByLastDigest(), count);
    EXPECT_EQ(digestBoth(), first);
    EXPECT_EQ(kept.hashedByLastDigest(), count % ReportDigest::AnswerStates::answersPerState);

    auto added = f.answer;
    added.id = *Uuid::parse("00000000-0000-4000-8000-0000000186A0"); // after every other id
    added.responseText = "x/\"\n";
    answers.push_back(added);
    told(answers.size() - 1);
    const auto appended = digestBoth();
    EXPECT_NE(appended, first);
    EXPECT_LE(kept.hashedByLastDigest(), ReportDigest::AnswerStates::answersPerState + 1);

    const std::size_t old = 5;
    answers[old].earnedPoints = 0.5; // an old answer regraded
    answers[old].gradingNote = "重新评分";
    told(old);
    const auto edited = digestBoth();
    EXPECT_NE(edited, appended);
    const auto place = placeOf(answers[old]);
    EXPECT_EQ(kept.hashedByLastDigest(),
              answers.size() - place / ReportDigest::AnswerStates::answersPerState * ReportDigest::AnswerStates::answersPerState);
    answers[old].points = std::numeric_limits<double>::quiet_NaN();
    told(old);
    EXPECT_NE(digestBoth(), edited);

    answers = original; // the added answer removed, the regraded one back as it was
    changes.tracker("attempts").whole();
    EXPECT_EQ(digestBoth(), first);
    EXPECT_EQ(kept.hashedByLastDigest(), count);

    answers.push_back(answers[0]); // the same id twice, told apart by their place
    answers.back().points = 2;
    told(answers.size() - 1);
    EXPECT_NE(digestBoth(), first);

    changes = RecordChanges(); // the list replaced: nothing is kept
    answers[1].points = 3;
    digestBoth();
    EXPECT_EQ(kept.hashedByLastDigest(), answers.size());
}

// Hashing ahead (what the application does once the records are read) leaves a digest over the
// same answers, whatever else it holds, only the answers after the last state kept; a run over the
// first answers only, or one asked to stop, leaves the rest to it. The digest is the same each time.
TEST(ReportDigestInput, AnswersHashedAheadLeaveTheDigestOnlyTheRest)
{
    constexpr auto perState = ReportDigest::AnswerStates::answersPerState;
    const Fixture f;
    std::vector<Attempt> answers(3 * perState + 7, f.answer);
    for (auto& a : answers) a.id = Uuid::random();
    auto inputs = f.inputs();
    inputs.attempts.clear();
    for (const auto& a : answers) inputs.attempts.push_back(&a);
    std::sort(inputs.attempts.begin(), inputs.attempts.end(), [](const Attempt* a, const Attempt* b) { return a->id < b->id; });
    const auto fromScratch = ReportDigest::digest(inputs);
    const RecordChanges changes;
    std::stop_source stopped;
    stopped.request_stop();

    struct Case {
        const char* name;
        std::size_t aheadOf; // the first answers of the list hashed ahead
        bool stop;
        std::size_t hashedAfter;
    };
    for (const auto& c : {Case{"all", answers.size(), false, 7}, Case{"the first part", 2 * perState + 10, false, perState + 7},
                          Case{"stopped", answers.size(), true, answers.size()}}) {
        SCOPED_TRACE(c.name);
        ReportDigest::AnswerStates kept;
        kept.follow(answers, changes);
        const std::vector<const Attempt*> ahead(inputs.attempts.begin(),
                                                inputs.attempts.begin() + static_cast<std::ptrdiff_t>(c.aheadOf));
        std::async(std::launch::async, [&] {
            ReportDigest::hashAhead(kept, ahead, c.stop ? stopped.get_token() : std::stop_token());
        }).get();
        EXPECT_EQ(ReportDigest::digest(inputs, &kept), fromScratch);
        EXPECT_EQ(kept.hashedByLastDigest(), c.hashedAfter);
    }
}

// Sessions' bytes kept from one digest to the next (or encoded ahead) give the digest taken from
// scratch; only the sessions changed since, and those from elsewhere, are encoded again.
TEST(ReportDigestInput, KeptSessionBytesGiveTheSameDigest)
{
    const Fixture f;
    std::vector<SessionRecord> sessions(40, f.session);
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        sessions[i].id = Uuid::random();
        if (i % 2 == 1) sessions[i].mock.reset();
    }
    const auto other = f.session; // not in the records' list
    RecordChanges changes;
    const auto told = [&](std::size_t index) { changes.tracker("sessions").element(index); };
    auto inputs = f.inputs();
    ReportDigest::SessionBytes kept;
    const auto digestBoth = [&](bool withOther = false) {
        inputs.sessions.clear();
        for (const auto& s : sessions) inputs.sessions.push_back({&s});
        if (withOther) inputs.sessions.insert(inputs.sessions.begin() + 3, {&other});
        const auto fromScratch = ReportDigest::digest(inputs);
        EXPECT_EQ(fromScratch, sha256Hex(ReportDigest::encoded(inputs)));
        kept.follow(sessions, changes);
        EXPECT_EQ(ReportDigest::digest(inputs, nullptr, &kept), fromScratch);
        return fromScratch;
    };

    const auto first = digestBoth();
    EXPECT_EQ(kept.encodedByLast(), sessions.size());
    EXPECT_EQ(digestBoth(), first);
    EXPECT_EQ(kept.encodedByLast(), 0u);

    sessions[4].mock->abandoned = true; // a mock given up, in place
    told(4);
    const auto edited = digestBoth();
    EXPECT_NE(edited, first);
    EXPECT_EQ(kept.encodedByLast(), 1u);

    sessions.push_back(f.session);
    told(sessions.size() - 1);
    const auto appended = digestBoth(true);
    EXPECT_NE(appended, edited);
    EXPECT_EQ(kept.encodedByLast(), 2u); // the new one, and the one from elsewhere each time
    EXPECT_EQ(digestBoth(true), appended);
    EXPECT_EQ(kept.encodedByLast(), 1u);

    sessions.erase(sessions.begin()); // every place after it moves
    changes.tracker("sessions").whole();
    digestBoth();
    EXPECT_EQ(kept.encodedByLast(), sessions.size());

    // Encoded ahead, even asked to stop: the digest is the same.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "whole");
        changes = RecordChanges(); // another list: nothing is kept
        kept.follow(sessions, changes);
        std::stop_source source;
        if (stop) source.request_stop();
        std::vector<ReportDigest::SessionInput> ahead;
        for (const auto& s : sessions) ahead.push_back({&s});
        std::async(std::launch::async, [&] { ReportDigest::encodeAhead(kept, ahead, source.get_token()); }).get();
        const auto before = kept.encodedByLast();
        EXPECT_EQ(before, sessions.size());
        inputs.sessions = ahead;
        EXPECT_EQ(ReportDigest::digest(inputs, nullptr, &kept), ReportDigest::digest(inputs));
        EXPECT_EQ(kept.encodedByLast(), stop ? sessions.size() : 0u);
    }
}

TEST(ReportDigestInput, GoalStrings)
{
    auto goal = testsupport::unitOneMathsGoal();
    goal.chapterIDs = {"cambridge-2027-0580-2", "cambridge-2027-0580-10", "cambridge-2027-0580-1"};
    EXPECT_EQ(
        ReportDigest::goalString(goal),
        "6F9619FF-8B86-D011-B42D-00C04FC964FF:0580:Core:cambridge-2027-0580-1,cambridge-2027-0580-10,cambridge-2027-0580-2");
    goal.courseCode = "0455";
    goal.tier.reset();
    goal.chapterIDs = {"cambridge-2027-0455-2", "cambridge-2027-0455-1"};
    EXPECT_EQ(ReportDigest::goalString(goal),
              "6F9619FF-8B86-D011-B42D-00C04FC964FF:0455::cambridge-2027-0455-1,cambridge-2027-0455-2");
    goal.chapterIDs.clear();
    EXPECT_EQ(ReportDigest::goalString(goal), "6F9619FF-8B86-D011-B42D-00C04FC964FF:0455::");
}

} // namespace
} // namespace learnkit
