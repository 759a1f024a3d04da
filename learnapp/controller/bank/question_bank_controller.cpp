/*
 * Switches the practice source between an imported or downloaded question bank, the demo questions
 * and the curriculum, and exports sample questions. Import and download meet in installBank(), and
 * both ways back go through leaveBank(). Download and export run on a pool thread: the host is
 * told that work began, the result returns on the main thread, and workDone() clears the mark on
 * success and failure alike. Choosing a file takes time, so the check that work may begin is
 * repeated when the choice arrives. Failures are caught here and shown through the host.
 */
#include "learnapp/controller/bank/question_bank_controller.hpp"

#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/curriculum/remote_bank_client.hpp"
#include "learnkit/curriculum/sample_bank.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// The limit is decimal, 10,000,000 bytes, and the message in readBankFile() names it as 10 MB, so
// the two must change together.
constexpr std::size_t maxBankFileBytes = 10'000'000;

QuestionBank readBankFile(const std::filesystem::path& file)
{
    // The size is checked before the content is read, so a huge file is never loaded.
    const auto text = readFileUpTo(file, maxBankFileBytes);
    // An empty result is treated as a file over the limit; the exception reaches the catch in
    // importBank() and becomes its message.
    if (!text) throw StudyError::invalidBank("题库文件不能超过 10 MB。");
    auto bank = json::decode<QuestionBank>(*text);
    // The check runs before the bank is handed on, so if it throws, installBank() is not reached
    // and both "bank.json" and the current source stay as they were.
    bank.validated();
    return bank;
}

} // namespace

// files_ takes showMessage from the member host_, because the parameter `host` has been moved from
// by then. This relies on host_ being declared before files_, as members are initialised in
// declaration order.
QuestionBankController::QuestionBankController(Host host, CourseSelectionController& selection,
                                               std::shared_ptr<FileChooser> files, http::Session httpSession, QObject* parent)
    : QObject(parent), host_(std::move(host)), selection_(selection), files_(*this, std::move(files), host_.showMessage),
      httpSession_(std::move(httpSession))
{
}

QuestionBankController::~QuestionBankController()
{
    // The explicit cancel is needed because dropping a TaskHandle leaves its work running.
    if (task_) task_->cancel();
}

void QuestionBankController::importBank()
{
    if (!host_.canBeginWork()) return;
    files_.chooseOpenFile([this](const std::filesystem::path& file) {
        // The choice comes back later: the state may have changed meanwhile.
        if (!host_.canBeginWork()) return;
        try {
            // Reading and installing happen within this callback and not on the pool, so the
            // import sets no work state and needs no workDone().
            const auto bank = readBankFile(file);
            installBank(bank, "本地题库 · " + file.filename().string(),
                        "已导入 " + std::to_string(bank.questions.size()) + " 道题。");
        } catch (const std::exception& e) {
            host_.showMessage(std::string("导入失败：") + e.what());
        }
        Q_EMIT changed();
    });
}

void QuestionBankController::fetchBank()
{
    // The address is read once, so the text that was checked is the text that is fetched, even if
    // the setting is edited while the fetch runs.
    const auto address = host_.endpoint();
    if (!host_.canBeginWork() || !http::parseUrl(address)) {
        host_.showMessage("请输入有效的接口地址。");
        Q_EMIT changed();
        return;
    }
    host_.setWork(Work::fetch);
    // A set keeps its ids sorted, which is the order the server receives.
    const std::vector<std::string> chapterIDs(selection_.selected().begin(), selection_.selected().end());
    // The worker gets copies of the address, chapters and HTTP session and touches no member. Only
    // the second callback uses `this`, and it runs on the main thread while this object still
    // exists.
    task_ = runInBackground<QuestionBank>(
        this,
        [address, chapterIDs, session = httpSession_](std::stop_token stop) {
            return RemoteBankClient().fetch(address, chapterIDs, session, stop);
        },
        [this](TaskResult<QuestionBank> fetched) { bankFetched(std::move(fetched)); });
    Q_EMIT changed();
}

void QuestionBankController::bankFetched(TaskResult<QuestionBank> fetched)
{
    try {
        // get() rethrows a failed fetch, so network errors and errors from installing the bank are
        // reported by the same catch.
        const auto& bank = fetched.get();
        installBank(bank, "在线题库", "已同步 " + std::to_string(bank.questions.size()) + " 道题，断网也可继续练习。");
    } catch (const std::exception& e) {
        host_.showMessage(std::string("同步失败：") + e.what());
    }
    workDone();
}

void QuestionBankController::installBank(const QuestionBank& bank, const std::string& label, const std::string& done)
{
    // The file is written before the source changes, so a failed write leaves the bank in use
    // untouched. If persist() throws at the end, the new bank is already stored and selected, and
    // only the message reports the failure.
    writeFileAtomically(host_.directory() / "bank.json", json::encode(bank));
    selection_.useBank(bank, label);
    host_.showMessage(done);
    // Signed in, the bank travels in the member cache; a failed save replaces the success message.
    if (host_.signedIn()) host_.persist();
}

void QuestionBankController::resetDemo()
{
    if (!host_.canBeginWork()) return;
    leaveBank([this] { selection_.useDemo(); });
}

void QuestionBankController::restoreCambridge()
{
    if (!host_.canBeginWork()) return;
    leaveBank([this] { selection_.useCambridge(); });
}

// Deletion comes before the switch: were the source changed first, a file that could not be
// deleted would bring the old bank back at the next launch. A failure in persist() comes after the
// switch and does not undo it.
void QuestionBankController::leaveBank(const std::function<void()>& switchSource)
{
    try {
        removeFileIfPresent(host_.directory() / "bank.json");
        switchSource();
        // Signed in, the bank also lives in the member cache.
        if (host_.signedIn()) host_.persist();
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
    }
    Q_EMIT changed();
}

void QuestionBankController::exportCambridgeSamples()
{
    if (!host_.canBeginWork()) return;
    files_.chooseSaveFile("Cambridge-2027-practice-samples.json", [this](const std::filesystem::path& file) {
        if (!host_.canBeginWork()) return;
        // Work is marked only once a file has been chosen, so an open dialog does not hold other
        // work back.
        host_.setWork(Work::sampleExport);
        // Building the bank asks the curriculum source for a question per chapter: off the main thread.
        task_ = runInBackground<std::string>(
            this,
            [tier = selection_.courseTier()](std::stop_token stop) {
                return json::encode(CambridgeCurriculum::sampleBank(tier, stop), json::Form::exported);
            },
            [this, file](TaskResult<std::string> encoded) { samplesBuilt(file, std::move(encoded)); });
        Q_EMIT changed();
    });
}

void QuestionBankController::samplesBuilt(const std::filesystem::path& file, TaskResult<std::string> encoded)
{
    try {
        // The success message depends on writeExport() returning true; a failed build is rethrown
        // by get() and shown by the catch.
        if (files_.writeExport(file, encoded.get()))
            host_.showMessage("已导出 64 个练习单元的示例题。仅供内容审核，不代表完整考点题库或正式试卷。");
    } catch (const std::exception& e) {
        host_.showMessage(e.what());
    }
    workDone();
}

// The work state is cleared before the signal, so listeners that ask whether work may begin see
// the finished state.
void QuestionBankController::workDone()
{
    host_.setWork(std::nullopt);
    task_.reset();
    Q_EMIT changed();
}

} // namespace learnapp
