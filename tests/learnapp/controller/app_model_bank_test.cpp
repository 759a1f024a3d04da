/*
 * Drives the controller's question bank operations (import, online fetch, return to the demo bank,
 * sample export) and checks the bank in use, the message shown and the files left behind. Each
 * test prepares a bed, launches a controller, calls questionBank(), then reads the outcome from
 * selection(), navigation() and the disk. Import and reset are checked as soon as they return,
 * while fetch and sample export keep session().busy() set and must pass through finished() first.
 * Signed out, the bank is kept in bank.json; signed in, it is looked for in the member's
 * account.json. A file dialog's answer has to be set before the call that asks for it.
 */
#include "learnapp/controller/account_directory.hpp"
#include "learnkit/curriculum/bank_source.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/demo_source.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/fake_bank_server.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;
using testsupport::FakeBankServer;
using Scheme = FakeBankServer::Scheme;

namespace {

const std::string invalidEndpoint = "请输入有效的接口地址。";
const std::string samplesExported = "已导出 64 个练习单元的示例题。仅供内容审核，不代表完整考点题库或正式试卷。";

// Even question numbers go to c1 and odd ones to c2, while both chapters are listed whatever the
// count. So bankOf(3) holds q0 and q2 in c1 and q1 in c2, and bankOf(2) is the smallest bank
// without an empty chapter.
QuestionBank bankOf(int questions)
{
    QuestionBank bank{1, {{"c1", "数学", "代数"}, {"c2", "物理", "运动"}}, {}};
    for (int i = 0; i < questions; ++i)
        bank.questions.push_back(testsupport::choiceQuestion("q" + std::to_string(i), i % 2 ? "c2" : "c1"));
    return bank;
}

// Banks compare by their stored form; nothing: no bank.
std::string encoded(const std::optional<QuestionBank>& bank) { return bank ? json::encode(*bank) : "(no bank)"; }

// Gives chapters the same form as selection().selected(), so the two compare without regard to
// list order.
std::set<std::string> chapterIDs(const std::vector<Chapter>& chapters)
{
    std::set<std::string> ids;
    for (const auto& chapter : chapters) ids.insert(chapter.id);
    return ids;
}

// The bank file as the import reads it, padded with white space to exactly `size` bytes.
std::string bankTextOfSize(const QuestionBank& bank, std::size_t size)
{
    auto text = json::encode(bank);
    // The spaces go in just before the last character, the closing brace, so the padded text is
    // still valid JSON and only its length changes. `size` must not be below the encoded length:
    // the subtraction is unsigned and would wrap to a huge count.
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
}

// A controller whose requests trust the fake bank server's certificate authority.
std::unique_ptr<AppModel> launchTrusting(const AppModelTestBed& bed)
{
    auto environment = bed.environment();
    // The authority is added to this copy of the environment alone. A controller from bed.launch()
    // still lacks it, which the untrusted case of the fetch failures depends on.
    environment.httpSession.extraCertificateAuthority = testsupport::TestCertificates::shared().authority;
    return std::make_unique<AppModel>(environment);
}

// Signs the bed's member in with a member cache on disk; returns the member folder.
std::filesystem::path signIn(AppModelTestBed& bed)
{
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    bed.credentials->session = CloudSession{{Uuid::random(), "mei"}, "token", 1.9e9};
    // The folder is derived from the endpoint and the account, so it has to be computed from the
    // same session that the credentials hand to launch. The account id is random, hence each call
    // gives another folder.
    const auto folder = learnapp::accountDirectory(bed.root, learnapp::CloudAccountController::builtInEndpoint(),
                                                   bed.credentials->session->account);
    // Without a cache file launch would treat the member as still waiting for a first restore.
    // This one holds no bank, so a bank found in it later was put there by the operation under
    // test.
    CloudLocalCache cache;
    cache.snapshot.learning.bootstrapInsights();
    AppModelTestBed::writeFile(folder / "account.json", json::encode(cache));
    return folder;
}

std::optional<QuestionBank> cachedBank(const std::filesystem::path& folder)
{
    // The file is dereferenced unchecked: call this only after signIn has written the cache. The
    // result is empty when the cache carries no bank.
    return json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(folder / "account.json")).snapshot.bank;
}

bool finished(AppModel& model)
{
    // Returns false when the work is still running at the limit, so callers assert on it before
    // they look at any result.
    return testsupport::waitUntil([&] { return !model.session().busy(); }, 20000);
}

// What the operations may leave unchanged: the source and the bank file.
struct SourceState {
    std::string source;
    bool usingCambridge;
    std::optional<std::string> bankFile;

    static SourceState of(const AppModel& model, const AppModelTestBed& bed)
    {
        // A missing bank file is recorded as an empty optional. Comparing two states therefore
        // also notices a file that was created or deleted, not just one whose text changed.
        return {model.selection().source(), model.selection().usingCambridge(),
                learnapp::readFileIfPresent(bed.root / "bank.json")};
    }
    bool operator==(const SourceState&) const = default;
};

} // namespace

TEST(AppModelBank, AnImportedBankIsUsedAtOnceAndAfterTheNextLaunch)
{
    AppModelTestBed bed;
    auto model = bed.launch();
    const auto bank = bankOf(3);
    const auto file = bed.root.parent_path() / "physics.json";
    AppModelTestBed::writeFile(file, json::encode(bank));
    bed.files->answer = file;
    // Signed out, the import writes the bank file only.
    std::filesystem::remove(bed.recordsFile());

    model->questionBank().importBank();
    EXPECT_EQ(bed.files->openQuestions, 1);
    EXPECT_EQ(model->navigation().message(), "已导入 3 道题。");
    // The label carries the file name without its folder, although the dialog returned a full
    // path.
    EXPECT_EQ(model->selection().source(), "本地题库 · physics.json");
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_EQ(encoded(model->selection().bank()), encoded(bank));
    // An import selects every chapter of the new bank, replacing whatever was selected from the
    // former curriculum.
    EXPECT_EQ(model->selection().selected(), (std::set<std::string>{"c1", "c2"}));
    EXPECT_NE(dynamic_cast<const BankQuestionProvider*>(model->selection().provider().get()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(bed.recordsFile()));

    // The old controller must be gone before the next launch, since it holds the instance lock on
    // the folder. Assigning directly would build the new one while the old one still lives.
    model.reset();
    model = bed.launch();
    EXPECT_EQ(encoded(model->selection().bank()), encoded(bank));
    EXPECT_EQ(chapterIDs(model->selection().chapters()), (std::set<std::string>{"c1", "c2"}));
}

TEST(AppModelBank, AFailedImportChangesNothing)
{
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: the chosen file does not exist
        std::string message;                // the whole message, or its start when `prefixOnly`
        bool prefixOnly = false;
    };
    // The limit is inclusive: 10,000,000 bytes are read at the end of this test, while 10,000,001
    // bytes are refused in the first case below.
    const auto largest = bankTextOfSize(bankOf(2), 10'000'000);
    // bankOf(1) has its single question q0 in c1 and still lists c2, which makes c2 the chapter
    // without questions. Cases marked as prefix only fail in reading or parsing, where just the
    // start of the message is fixed here.
    const Case cases[] = {
        {"one byte over the limit", bankTextOfSize(bankOf(2), 10'000'001), "导入失败：题库文件不能超过 10 MB。"},
        {"not JSON", "{\"schemaVersion\":", "导入失败：", true},
        {"no bank", "{\"rows\":[]}", "导入失败：", true},
        {"a chapter without questions", json::encode(QuestionBank{1, bankOf(1).chapters, bankOf(1).questions}),
         "导入失败：每个章节至少需要一道题。"},
        {"missing file", std::nullopt, "导入失败：", true},
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        const auto file = bed.root.parent_path() / "chosen.json";
        // For the missing file nothing is written, yet the dialog still answers with its path, so
        // the import itself has to meet the failure.
        if (c.content) AppModelTestBed::writeFile(file, *c.content);
        bed.files->answer = file;
        const auto before = SourceState::of(*model, bed);

        model->questionBank().importBank();
        ASSERT_TRUE(model->navigation().message()) << c.name;
        if (c.prefixOnly)
            EXPECT_EQ(model->navigation().message()->rfind(c.message, 0), 0u) << c.name << ": " << *model->navigation().message();
        else
            EXPECT_EQ(model->navigation().message(), c.message) << c.name;
        EXPECT_EQ(SourceState::of(*model, bed), before) << c.name;
    }

    // Exactly at the limit the file is read.
    AppModelTestBed bed;
    const auto model = bed.launch();
    AppModelTestBed::writeFile(bed.root / "largest.json", largest);
    bed.files->answer = bed.root / "largest.json";
    model->questionBank().importBank();
    EXPECT_EQ(model->navigation().message(), "已导入 2 道题。");
}

TEST(AppModelBank, AnImportThatCannotKeepTheBankFileLeavesTheSource)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    AppModelTestBed::writeFile(bed.root / "chosen.json", json::encode(bankOf(2)));
    bed.files->answer = bed.root / "chosen.json";
    // Writing is broken after launch, so the controller starts normally and the import fails only
    // when it comes to store the bank. The chosen file itself is valid and readable.
    bed.breakWrites(bed.root / "bank.json");
    const auto source = model->selection().source();

    model->questionBank().importBank();
    ASSERT_TRUE(model->navigation().message());
    EXPECT_EQ(model->navigation().message()->rfind("导入失败：", 0), 0u);
    EXPECT_NE(model->navigation().message()->find("bank.json"), std::string::npos) << *model->navigation().message();
    EXPECT_EQ(model->selection().source(), source);
    EXPECT_TRUE(model->selection().usingCambridge());
}

TEST(AppModelBank, CancelledChoicesAndRefusalsChangeNothing)
{
    // The lambdas capture nothing, which lets them convert to plain function pointers. The first
    // state arranges nothing and stands for a user who closes the dialogs; the other three must
    // stop the operations before any dialog opens.
    const std::vector<std::pair<const char*, void (*)(AppModel&)>> states = {
        {"cancelled", [](AppModel&) {}},
        {"active", [](AppModel& m) { m.sessionGuard().didLock(); }},
        {"starting", [](AppModel& m) { m.sessionFlow().start(); }},
        {"busy", [](AppModel& m) { testsupport::holdBankFetch(m); }},
    };
    for (const auto& [name, arrange] : states) {
        AppModelTestBed bed;
        AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(bankOf(2)));
        const auto model = bed.launch();
        const bool cancelled = std::string(name) == "cancelled";
        // In the refused states the dialog would return a valid file, so an unchanged source
        // proves the refusal and cannot be the effect of a cancelled choice.
        if (!cancelled) bed.files->answer = bed.root / "chosen.json";
        // Four questions against the two in bank.json: an import that slipped through would change
        // the stored text and show up in SourceState.
        AppModelTestBed::writeFile(bed.root / "chosen.json", json::encode(bankOf(4)));
        arrange(*model);
        // Taken after the state is arranged, so that only the three operations below can account
        // for a difference.
        const auto before = SourceState::of(*model, bed);

        model->questionBank().importBank();
        model->questionBank().resetDemo();
        model->questionBank().exportCambridgeSamples();
        EXPECT_EQ(bed.files->openQuestions, cancelled ? 1 : 0) << name;
        EXPECT_EQ(bed.files->suggestedNames.size(), cancelled ? 1u : 0u) << name;
        if (cancelled) {
            // The reset needs no question and went through; the others asked and stopped.
            EXPECT_EQ(model->selection().source(), "内置演示题库");
            EXPECT_FALSE(model->session().busy());
        } else {
            EXPECT_EQ(SourceState::of(*model, bed), before) << name;
        }
        EXPECT_FALSE(model->navigation().message()) << name;
        EXPECT_FALSE(std::filesystem::exists(bed.root / "Cambridge-2027-practice-samples.json")) << name;
    }
}

TEST(AppModelBank, AFetchedBankIsKeptForOfflinePractice)
{
    FakeBankServer server;
    server.answer(Scheme::https, "/v1/bank", {200, json::encode(bankOf(40)), ""});
    AppModelTestBed bed;
    auto model = launchTrusting(bed);
    model->settings().setBankEndpoint(server.url(Scheme::https, "/v1/bank"));
    // Given out of order on purpose, and with c10 to tell text order from number order in the
    // request checked below.
    model->selection().chooseChapters({"c2", "c10", "c1"});
    std::filesystem::remove(bed.recordsFile());

    model->questionBank().fetchBank();
    EXPECT_TRUE(model->session().busy());
    model->questionBank().importBank(); // refused while the fetch runs
    EXPECT_EQ(bed.files->openQuestions, 0);
    ASSERT_TRUE(finished(*model));

    // The chapter ids are sent sorted as text, not in the order chosen: c2, c10, c1 becomes c1,
    // c10, c2, because "c10" compares below "c2" at its second character.
    EXPECT_EQ(server.log(Scheme::https).last().body, R"({"schemaVersion":1,"chapterIDs":["c1","c10","c2"]})");
    EXPECT_EQ(model->navigation().message(), "已同步 40 道题，断网也可继续练习。");
    EXPECT_EQ(model->selection().source(), "在线题库");
    EXPECT_EQ(encoded(model->selection().bank()), encoded(bankOf(40)));
    EXPECT_FALSE(std::filesystem::exists(bed.recordsFile()));

    model.reset();
    // This launch does not trust the fake server's authority and starts no fetch, so the 40
    // questions can only come from the disk.
    model = bed.launch();
    EXPECT_EQ(encoded(model->selection().bank()), encoded(bankOf(40)));
}

TEST(AppModelBank, FetchFailuresAreReportedAndKeepTheSource)
{
    FakeBankServer server;
    server.answer(Scheme::https, "/broken", {500, "{}", ""});
    server.answer(Scheme::https, "/not-a-bank", {200, "[1, 2]", ""});
    struct Case {
        std::string endpoint;
        bool trusted;
        std::string message; // the start of the message
    };
    // The plain http address is a well-formed URL, so it gets past the endpoint check that yields
    // invalidEndpoint and fails with its own message about HTTPS.
    const Case cases[] = {
        {server.url(Scheme::https, "/broken"), true, "同步失败：题库服务返回失败，请检查接口配置。"},
        {server.url(Scheme::https, "/not-a-bank"), true, "同步失败："},
        {server.url(Scheme::http, "/v1/bank"), true, "同步失败：题库接口需要 HTTPS 地址，且不能把密码写在 URL 中。"},
        // The server's certificate is checked against the trusted authorities.
        {server.url(Scheme::https, "/broken"), false, "同步失败："},
    };
    for (const auto& c : cases) {
        AppModelTestBed bed;
        const auto model = c.trusted ? launchTrusting(bed) : bed.launch();
        model->settings().setBankEndpoint(c.endpoint);
        const auto before = SourceState::of(*model, bed);

        model->questionBank().fetchBank();
        ASSERT_TRUE(finished(*model)) << c.endpoint;
        ASSERT_TRUE(model->navigation().message()) << c.endpoint;
        EXPECT_EQ(model->navigation().message()->rfind(c.message, 0), 0u) << c.endpoint << ": " << *model->navigation().message();
        EXPECT_EQ(SourceState::of(*model, bed), before) << c.endpoint;
    }
    // Of the four cases, the two trusted https ones are logged here. The http address is turned
    // down for its scheme, and the untrusted connection ends at the certificate check before a
    // request is sent.
    EXPECT_EQ(server.log(Scheme::https).count(), 2); // the untrusted server never saw a request
}

TEST(AppModelBank, AFetchIsRefusedWithAMessageWhileItCannotRun)
{
    FakeBankServer server;
    server.answer(Scheme::https, "/v1/bank", {200, json::encode(bankOf(2)), ""});
    // The last three states keep the valid address set before them or have work under way, yet
    // they are answered with the same message as a bad address. A change to that wording affects
    // them all.
    const std::vector<std::pair<const char*, void (*)(AppModel&)>> states = {
        {"not a URL", [](AppModel& m) { m.settings().setBankEndpoint("bank server"); }},
        {"empty", [](AppModel& m) { m.settings().setBankEndpoint(""); }},
        {"active", [](AppModel& m) { m.sessionGuard().didLock(); }},
        {"starting", [](AppModel& m) { m.sessionFlow().start(); }},
        {"busy", [](AppModel& m) { testsupport::holdBankFetch(m); }},
    };
    for (const auto& [name, arrange] : states) {
        AppModelTestBed bed;
        const auto model = launchTrusting(bed);
        model->settings().setBankEndpoint(server.url(Scheme::https, "/v1/bank"));
        arrange(*model);
        // In the busy state a held fetch is already running, so the refused call must leave the
        // flag set; in the others it must not raise it. Comparing with the earlier value covers
        // both.
        const bool wasBusy = model->session().busy();
        const auto before = SourceState::of(*model, bed);

        model->questionBank().fetchBank();
        EXPECT_EQ(model->navigation().message(), invalidEndpoint) << name;
        EXPECT_EQ(model->session().busy(), wasBusy) << name;
        // Lets the event loop turn for a while, so that a request started by mistake would have
        // time to reach the server before its log is counted.
        testsupport::spin(50);
        EXPECT_EQ(SourceState::of(*model, bed), before) << name;
    }
    EXPECT_EQ(server.log(Scheme::https).count(), 0);
}

TEST(AppModelBank, TheDemoBankReplacesAnyBankWithAllItsChapters)
{
    AppModelTestBed bed;
    AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(bankOf(2)));
    auto model = bed.launch();
    ASSERT_TRUE(model->selection().bank());

    model->questionBank().resetDemo();
    EXPECT_FALSE(model->navigation().message());
    EXPECT_FALSE(std::filesystem::exists(bed.root / "bank.json"));
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_FALSE(model->selection().bank());
    EXPECT_NE(dynamic_cast<const DemoQuestionProvider*>(model->selection().provider().get()), nullptr);
    EXPECT_EQ(model->selection().chapters(), Chapter::demo());
    // The former selection of c1 and c2 is dropped, as those ids belong to the replaced bank; the
    // demo bank starts with all its chapters selected.
    EXPECT_EQ(model->selection().selected(), chapterIDs(Chapter::demo()));
    EXPECT_EQ(model->selection().source(), "内置演示题库");

    // Again without a bank file: still no message.
    model->questionBank().resetDemo();
    EXPECT_FALSE(model->navigation().message());

    // The next launch no longer finds a bank.
    model.reset();
    model = bed.launch();
    EXPECT_FALSE(model->selection().bank());
}

TEST(AppModelBank, ABankFileThatCannotBeDeletedKeepsTheBankInUse)
{
    AppModelTestBed bed;
    AppModelTestBed::writeFile(bed.root / "bank.json", json::encode(bankOf(2)));
    const auto model = bed.launch();
    // Broken only after launch has loaded the bank. The reset has to delete the file before it
    // switches, otherwise a failed deletion would leave the demo in use now and the old bank back
    // at the next launch.
    bed.breakWrites(bed.root / "bank.json");
    const auto source = model->selection().source();

    model->questionBank().resetDemo();
    ASSERT_TRUE(model->navigation().message());
    EXPECT_NE(model->navigation().message()->find("bank.json"), std::string::npos) << *model->navigation().message();
    EXPECT_EQ(model->selection().source(), source);
    EXPECT_TRUE(model->selection().bank());
}

TEST(AppModelBank, SignedInTheBankTravelsInTheMemberCache)
{
    FakeBankServer server;
    server.answer(Scheme::https, "/v1/bank", {200, json::encode(bankOf(5)), ""});
    AppModelTestBed bed;
    const auto folder = signIn(bed);
    const auto model = launchTrusting(bed);
    AppModelTestBed::writeFile(bed.root / "chosen.json", json::encode(bankOf(3)));
    bed.files->answer = bed.root / "chosen.json";

    model->questionBank().importBank();
    EXPECT_EQ(model->navigation().message(), "已导入 3 道题。");
    EXPECT_EQ(encoded(cachedBank(folder)), encoded(bankOf(3)));

    model->settings().setBankEndpoint(server.url(Scheme::https, "/v1/bank"));
    model->questionBank().fetchBank();
    ASSERT_TRUE(finished(*model));
    EXPECT_EQ(model->navigation().message(), "已同步 5 道题，断网也可继续练习。");
    EXPECT_EQ(encoded(cachedBank(folder)), encoded(bankOf(5)));

    model->questionBank().resetDemo();
    EXPECT_EQ(model->navigation().message(), "已同步 5 道题，断网也可继续练习。"); // the reset adds no message
    // Signed in, the reset also takes the bank out of the member cache, not just out of the
    // running selection.
    EXPECT_FALSE(cachedBank(folder));

    // A member cache that cannot be written turns the import into a failure; the bank stays in use.
    bed.breakWrites(folder / "account.json");
    model->questionBank().importBank();
    ASSERT_TRUE(model->navigation().message());
    EXPECT_EQ(model->navigation().message()->rfind("导入失败：", 0), 0u) << *model->navigation().message();
    // The reset above had cleared the bank, so these three questions come from the import that
    // reported failure. Signed out it is the other way round: a bank file that cannot be written
    // leaves the former source.
    EXPECT_EQ(encoded(model->selection().bank()), encoded(bankOf(3)));
}

TEST(AppModelBank, SamplesAreBuiltInTheBackgroundAndExportedSorted)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    // Chosen before the export so that the tier of the samples can be checked at the end.
    model->selection().selectTier(CourseTier::core);
    const auto file = bed.root / "samples.json";
    bed.files->answer = file;

    model->questionBank().exportCambridgeSamples();
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-practice-samples.json"});
    EXPECT_TRUE(model->session().busy());
    model->questionBank().resetDemo(); // refused while the samples are built
    EXPECT_TRUE(model->selection().usingCambridge());
    ASSERT_TRUE(finished(*model));

    EXPECT_EQ(model->navigation().message(), samplesExported);
    const auto text = learnapp::readFileIfPresent(file);
    ASSERT_TRUE(text);
    const auto samples = json::decode<QuestionBank>(*text);
    // Decoding the file and encoding it again in the exported form must give the same bytes, which
    // checks layout and key order without a stored copy of the text.
    EXPECT_EQ(json::encode(samples, json::Form::exported), *text); // pretty-printed with sorted keys
    // The export lists every chapter of the curriculum, whichever tier is selected; the tier shows
    // in the questions instead.
    EXPECT_EQ(samples.chapters, CambridgeCurriculum::chapters());
    for (const auto& question : samples.questions) {
        ASSERT_TRUE(question.context);
        // A question may carry no tier at all and is then accepted; one that names a tier must
        // name the selected one.
        if (question.context->tier) {
            EXPECT_EQ(*question.context->tier, CourseTier::core) << question.id;
        }
    }
}

TEST(AppModelBank, AFailedSampleExportIsReportedAsItIs)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    // The parent folder does not exist, so the samples are built as usual and the failure comes
    // only when the file is written, after the busy phase has begun.
    bed.files->answer = bed.root / "missing folder" / "samples.json";

    model->questionBank().exportCambridgeSamples();
    ASSERT_TRUE(finished(*model));
    ASSERT_TRUE(model->navigation().message());
    EXPECT_NE(model->navigation().message()->find("samples.json"), std::string::npos) << *model->navigation().message();
    EXPECT_NE(*model->navigation().message(), samplesExported);
}
