/*
 * Runs OfficialSyllabusSource against a fake host and an in-memory cache, with small PDFs made on
 * the spot. A test serves a body for a course, asks a source for a reference excerpt or the
 * assessment text, and compares the text or the error message with the expected one. Cache and
 * host belong to the fixture, so what one source downloads is there for the next one in the same
 * test, and the host's request count shows whether the cache answered. Page indices passed in
 * start at 0, while the headings in the results start at 1.
 */
#include "learnkit/ai/official_syllabus_source.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/user_agent.hpp"
#include "support/fake_syllabus_host.hpp"
#include "support/memory_syllabus_cache.hpp"
#include "support/pdf_maker.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace learnkit {
namespace {

using testsupport::FakeSyllabusHost;
using testsupport::PdfPage;

// The tests compare whole messages, so a changed wording in the source has to be repeated here.
// The texts also tell the stages apart: refused download, unsuitable document, empty excerpt, no
// assessment page.
const std::string downloadMessage = "官方大纲下载失败；请联网重试，未使用简化演示题代替。";
const std::string versionMessage = "缓存大纲版本不符，请管理员清理大纲缓存后重试。";
const std::string missingMessage = "考点参考资料缺失或过长。";
const std::string assessmentMessage = "无法读取官方试卷结构。";

// A syllabus whose every page names its one-based number in the left column ("Core N") and the
// right one ("Supplement N"); `extra` puts further lines on chosen page indices.
std::string syllabus(const std::string& course, int pages, const std::map<int, PdfPage>& extra = {},
                     const std::string& year = "2027")
{
    std::vector<PdfPage> document;
    for (int i = 0; i < pages; ++i) {
        // x = 72 lands in the left column and x = 380 in the right one. Index 12 gives "Core 13"
        // and "Supplement 13".
        PdfPage page{{72, 700, "Core " + std::to_string(i + 1)}, {380, 700, "Supplement " + std::to_string(i + 1)}};
        // This helper puts course and year on the first page alone; the wrong-course and
        // wrong-year cases vary just this line.
        if (i == 0) page.push_back({72, 740, "Cambridge IGCSE syllabus " + course + " for examination in " + year});
        // Extra lines join the standard ones instead of replacing them. A key at or above `pages`
        // is never looked up.
        if (const auto found = extra.find(i); found != extra.end())
            page.insert(page.end(), found->second.begin(), found->second.end());
        document.push_back(page);
    }
    return testsupport::makePdf(document);
}

// `pages` holds zero-based indices: {3} asks for the page headed "Reference page 4". No
// targetRequirement is set, so a test that wants a single column adds one itself.
KnowledgePoint point(const std::string& course, std::vector<std::int64_t> pages)
{
    KnowledgePoint p;
    p.id = course + "-X";
    p.courseCode = course;
    p.syllabusID = "B1.1";
    p.title = "Characteristics";
    p.referencePages = std::move(pages);
    return p;
}

class OfficialSyllabusSourceTest : public ::testing::Test {
protected:
    // Builds a new source on each call, so nothing that an earlier source held in memory can
    // answer; what carries over is the shared cache.
    OfficialSyllabusSource source() const { return OfficialSyllabusSource(cache, host.session()); }
    void serve(const std::string& course, std::string body)
    {
        host.answer(FakeSyllabusHost::path(course), {200, std::move(body), ""});
    }

    // Turns a call into one comparable string: its result, the message of a StudyError, or "http
    // N" for a transport error. A failure of the wrong kind then shows up as a plain mismatch,
    // while other exceptions pass through and fail the test.
    static std::string outcome(const std::function<std::string()>& call)
    {
        try {
            return call();
        } catch (const StudyError& e) {
            return e.message();
        } catch (const http::Error& e) {
            return "http " + std::to_string(static_cast<int>(e.kind()));
        }
    }

    std::shared_ptr<testsupport::MemorySyllabusCache> cache = std::make_shared<testsupport::MemorySyllabusCache>();
    FakeSyllabusHost host;
};

TEST_F(OfficialSyllabusSourceTest, DownloadsOnceCachesTheBytesAndReadsPageAndNextPage)
{
    const auto pdf = syllabus("0580", 20);
    serve("0580", pdf);
    auto first = source();
    // An index also brings in the page after it: 3 and 4 cover the indices 3, 4 and 5, headed 4, 5
    // and 6. Page 7 must stay out.
    const auto excerpt = first.reference(point("0580", {3, 4}), {});
    EXPECT_EQ(excerpt.find("Reference page 4:\n"), 0U);
    const auto page5 = excerpt.find("\n\nReference page 5:\n"), page6 = excerpt.find("\n\nReference page 6:\n");
    EXPECT_NE(page5, std::string::npos);
    EXPECT_GT(page6, page5);
    EXPECT_EQ(excerpt.find("Reference page 7"), std::string::npos);
    EXPECT_NE(excerpt.find("Supplement 6"), std::string::npos);
    EXPECT_EQ(cache->document("0580.pdf"), pdf);
    EXPECT_EQ(host.log().lastHeader("User-Agent"), userAgent());

    // A different page of the same course needs no second request, since the whole document was
    // kept the first time.
    first.reference(point("0580", {2}), {});
    EXPECT_EQ(host.requests(), 1);
    auto later = source(); // a new source over the same cache reads the kept document
    // Of these two indices only 19 exists in a document of 20 pages; 25 is passed over without an
    // error.
    EXPECT_NE(later.reference(point("0580", {19, 25}), {}).find("Reference page 20:"), std::string::npos);
    EXPECT_EQ(host.requests(), 1);
}

TEST_F(OfficialSyllabusSourceTest, PagesOutsideTheDocumentAreSkipped)
{
    serve("0580", syllabus("0580", 20));
    auto s = source();
    // Index 19 is the last page, so there is no following page to add. The search from position 1
    // steps over the heading at 0 and would find a second copy.
    const auto last = s.reference(point("0580", {19}), {});
    EXPECT_EQ(last.find("Reference page 20:"), 0U);
    EXPECT_EQ(last.find("Reference page 20:", 1), std::string::npos); // read once
    // Skipping is tolerated only while some page remains: 20 and 40 both lie past the end, and an
    // empty list ends in the same error.
    EXPECT_EQ(outcome([&] { return s.reference(point("0580", {20, 40}), {}); }), missingMessage);
    EXPECT_EQ(outcome([&] { return s.reference(point("0580", {}), {}); }), missingMessage);
}

TEST_F(OfficialSyllabusSourceTest, CombinedScienceTargetsReadOnlyTheirColumn)
{
    // The extra line sits in the left column of index 13 (page 14), so its presence shows which
    // column was read on the following page too.
    serve("0653", syllabus("0653", 20, {{13, {{72, 600, "Only core words here"}}}}));
    serve("0580", syllabus("0580", 20));
    auto s = source();
    auto targeted = point("0653", {1});
    // The requirement's own page list {12} replaces the point's {1}: the excerpt must open with
    // page 13, not page 2.
    targeted.targetRequirement = RequirementSelector{CourseTier::extended, 1, "Content", {12}};
    const auto extended = s.reference(targeted, {});
    EXPECT_EQ(extended.find("Target B1.1 Characteristics. Reference page 13, Extended column (Core left / Supplement right):\n"),
              0U);
    EXPECT_NE(extended.find("Supplement 13"), std::string::npos);
    EXPECT_NE(extended.find("Supplement 14"), std::string::npos);
    EXPECT_EQ(extended.find("Core 13"), std::string::npos);
    EXPECT_EQ(extended.find("Only core words"), std::string::npos);

    // With only the tier switched, both pages must now give their left column and drop the right
    // one.
    targeted.targetRequirement->scope = CourseTier::core;
    const auto core = s.reference(targeted, {});
    EXPECT_NE(core.find("Reference page 14, Core column (Core left / Supplement right):\n"), std::string::npos);
    EXPECT_NE(core.find("Only core words"), std::string::npos);
    EXPECT_EQ(core.find("Supplement 13"), std::string::npos);
    EXPECT_EQ(core.find("Supplement 14"), std::string::npos);

    const auto whole = s.reference(point("0653", {12}), {});
    EXPECT_EQ(whole.find("Reference page 13:\n"), 0U);
    EXPECT_NE(whole.find("Core 13"), std::string::npos);
    EXPECT_NE(whole.find("Supplement 13"), std::string::npos);

    auto otherCourse = point("0580", {12});
    otherCourse.targetRequirement = RequirementSelector{CourseTier::extended, 1, "Content", {12}};
    EXPECT_EQ(s.reference(otherCourse, {}).find("Reference page 13:\n"), 0U); // columns only for 0653
}

TEST_F(OfficialSyllabusSourceTest, AnEmptyColumnGivesNoBlock)
{
    // Index 19 has no following page and its right column is blank, so the Extended target finds
    // no text. A heading without text must not pass as an excerpt.
    std::vector<PdfPage> pages(20, PdfPage{{72, 700, "left only"}});
    pages[0].push_back({72, 740, "Syllabus 0653 for 2027"});
    serve("0653", testsupport::makePdf(pages));
    auto targeted = point("0653", {19});
    targeted.targetRequirement = RequirementSelector{CourseTier::extended, 1, "Content", {19}};
    EXPECT_EQ(outcome([&] { return source().reference(targeted, {}); }), missingMessage);
}

TEST_F(OfficialSyllabusSourceTest, BadDownloadsAreRefusedAndNothingIsWritten)
{
    const auto board = "https://" + std::string(CambridgeCurriculum::syllabusHost);
    const auto pdf = syllabus("0580", 20);
    struct Case {
        const char* name;
        FakeSyllabusHost::Reply reply;
        std::string expected;
    };
    // The 404 carries a valid PDF, so its refusal has to come from the status. "%PDF" is 4 bytes
    // long: padding of maxDownloadBytes - 3 makes one byte over the cap, padding of
    // maxDownloadBytes - 4 meets it exactly.
    const Case cases[] = {
        {"not found", {404, pdf, ""}, downloadMessage},
        {"redirect to another host", {302, "", "https://evil.example/0580.pdf"}, downloadMessage},
        {"redirect to http",
         {302, "", "http://" + std::string(CambridgeCurriculum::syllabusHost) + "/moved.pdf"},
         downloadMessage},
        {"html page", {200, "<html>Page not found</html>", ""}, downloadMessage},
        {"one byte too many",
         {200, "%PDF" + std::string(OfficialSyllabusSource::maxDownloadBytes - 3, ' '), ""},
         downloadMessage},
        {"exactly the cap, but no syllabus",
         {200, "%PDF" + std::string(OfficialSyllabusSource::maxDownloadBytes - 4, ' '), ""},
         versionMessage},
    };
    for (const auto& c : cases) {
        // A kept document would be read in place of the new reply, so the cache is emptied before
        // a case runs.
        cache->clear();
        host.answer(FakeSyllabusHost::path("0580"), c.reply);
        EXPECT_EQ(outcome([&] { return source().reference(point("0580", {3}), {}); }), c.expected) << c.name;
        // The body of exactly the cap passes the download checks and is stored before its content
        // is judged, so the version error is the one outcome here that leaves a document behind.
        EXPECT_EQ(cache->document("0580.pdf").has_value(), c.expected == versionMessage) << c.name;
    }

    // A move within the board's website over HTTPS is followed.
    cache->clear();
    host.answer(FakeSyllabusHost::path("0580"), {301, "", board + "/moved/0580.pdf"});
    host.answer("/moved/0580.pdf", {200, pdf, ""});
    EXPECT_EQ(outcome([&] { return source().reference(point("0580", {3}), {}); }).find("Reference page 4:"), 0U);
}

TEST_F(OfficialSyllabusSourceTest, WrongDocumentsStayCachedAndKeepFailing)
{
    struct Case {
        const char* name;
        std::string pdf;
    };
    // Each entry departs from an accepted syllabus in one respect: 15 pages where 20 are enough,
    // another course code, or another year.
    const Case cases[] = {
        {"fifteen pages", syllabus("0580", 15)},
        {"other course", syllabus("0452", 20)},
        {"other year", syllabus("0580", 20, {}, "2026")},
    };
    for (const auto& c : cases) {
        cache->clear();
        serve("0580", c.pdf);
        // The host counts over the whole test, hence the difference. The one new request belongs
        // to reference(); assessment() on a fresh source then fails on the stored bytes without
        // asking the host again.
        const int before = host.requests();
        EXPECT_EQ(outcome([&] { return source().reference(point("0580", {3}), {}); }), versionMessage) << c.name;
        EXPECT_EQ(cache->document("0580.pdf"), c.pdf) << c.name;
        EXPECT_EQ(outcome([&] { return source().assessment("0580", {}); }), versionMessage) << c.name;
        EXPECT_EQ(host.requests(), before + 1) << c.name;
    }
    EXPECT_EQ(outcome([&] { return source().assessment("9999", {}); }), "未知课程。");
}

TEST_F(OfficialSyllabusSourceTest, AssessmentKeepsTheRightPagesAfterTheFirstSix)
{
    // Index 2 is too early. Indices 9 and 13 are "Details" pages naming coursework or a speaking
    // test and drop out, whereas index 10 names coursework too but stays because it is an
    // overview. That leaves 7, 10, 12 and 15, headed 8, 11, 13 and 16.
    serve("0580", syllabus("0580", 20,
                           {{2, {{72, 600, "Assessment overview early"}}},
                            {7, {{72, 600, "Assessment overview"}}},
                            {9, {{72, 600, "Details of the assessment"}, {72, 580, "Coursework Portfolio"}}},
                            {10, {{72, 600, "Assessment overview"}, {72, 580, "Coursework Portfolio"}}},
                            {12, {{72, 600, "Details of the assessment"}}},
                            {13, {{72, 600, "Details of the assessment"}, {72, 580, "Speaking and Listening Test"}}},
                            {15, {{72, 600, "Weighting for assessment"}}}}));
    const auto text = source().assessment("0580", {});
    std::vector<std::string> headings;
    for (std::size_t at = text.find("Reference page "); at != std::string::npos; at = text.find("Reference page ", at + 1))
        headings.push_back(text.substr(at, text.find(':', at) - at));
    EXPECT_EQ(headings,
              (std::vector<std::string>{"Reference page 8", "Reference page 11", "Reference page 13", "Reference page 16"}));

    // Index 5 is the sixth page, the last one that is ignored, so its overview does not count and
    // no page is left.
    serve("0452", syllabus("0452", 20, {{5, {{72, 600, "Assessment overview"}}}}));
    EXPECT_EQ(outcome([&] { return source().assessment("0452", {}); }), assessmentMessage);
}

TEST_F(OfficialSyllabusSourceTest, LongAssessmentTextsAreCut)
{
    std::map<int, PdfPage> pages;
    // Starting at index 6, the first eligible one, 14 pages of 60 lines with 90 letters hold
    // 75,600 letters, well over the limit. The lowest line is at 750 - 12 * 59 = 42, still on the
    // page.
    for (int i = 6; i < 20; ++i) {
        PdfPage page{{40, 770, "Assessment overview"}};
        for (int line = 0; line < 60; ++line) page.push_back({40, 750.0 - 12 * line, std::string(90, 'a')});
        pages[i] = page;
    }
    serve("0500", syllabus("0500", 20, pages));
    const auto text = source().assessment("0500", {});
    EXPECT_EQ(text.size(), 32000U); // ASCII: one byte per character
}

} // namespace
} // namespace learnkit
