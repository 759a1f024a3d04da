// The settings' question-bank actions: import, server sync, demo reset and the sample export.
// A bank that is in use is kept as "bank.json", so the next launch starts with it, also offline.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/curriculum/remote_bank_client.hpp"
#include "learnkit/curriculum/sample_bank.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

constexpr std::size_t maxBankFileBytes = 10'000'000;

QuestionBank readBankFile(const std::filesystem::path& file)
{
    // The size is checked before the content is read, so a huge file is never loaded.
    const auto text = readFileUpTo(file, maxBankFileBytes);
    if (!text) throw StudyError::invalidBank("题库文件不能超过 10 MB。");
    auto bank = json::decode<QuestionBank>(*text);
    bank.validated();
    return bank;
}

} // namespace

void AppModel::importBank()
{
    if (!canBeginWork()) return;
    chooseOpenFile([this](const std::filesystem::path& file) {
        // The choice comes back later: the state may have changed meanwhile.
        if (!canBeginWork()) return;
        try {
            const auto bank = readBankFile(file);
            installBank(bank, "本地题库 · " + file.filename().string(),
                        "已导入 " + std::to_string(bank.questions.size()) + " 道题。");
        } catch (const std::exception& e) {
            showMessage(std::string("导入失败：") + e.what());
        }
        publish();
    });
}

void AppModel::fetchBank()
{
    if (!canBeginWork() || !http::parseUrl(endpoint())) {
        showMessage("请输入有效的接口地址。");
        publish();
        return;
    }
    work_ = BackgroundWork::bankFetch;
    // A set keeps its ids sorted, which is the order the server receives.
    const std::vector<std::string> chapterIDs(selection_->selected().begin(), selection_->selected().end());
    bankTask = runInBackground<QuestionBank>(
        this,
        [address = endpoint(), chapterIDs, session = httpSession](std::stop_token stop) {
            return RemoteBankClient().fetch(address, chapterIDs, session, stop);
        },
        [this](TaskResult<QuestionBank> fetched) { bankFetched(std::move(fetched)); });
    publish();
}

void AppModel::bankFetched(TaskResult<QuestionBank> fetched)
{
    try {
        const auto& bank = fetched.get();
        installBank(bank, "在线题库", "已同步 " + std::to_string(bank.questions.size()) + " 道题，断网也可继续练习。");
    } catch (const std::exception& e) {
        showMessage(std::string("同步失败：") + e.what());
    }
    work_.reset();
    bankTask.reset();
    publish();
}

void AppModel::installBank(const QuestionBank& bank, const std::string& label, const std::string& done)
{
    writeFileAtomically(directory() / "bank.json", json::encode(bank));
    selection_->useBank(bank, label);
    showMessage(done);
    // Signed in, the bank travels in the member cache; a failed save replaces the success message.
    if (cloudSession()) persist();
}

void AppModel::resetDemo()
{
    if (!canBeginWork()) return;
    leaveBank([this] { selection_->useDemo(); });
}

void AppModel::leaveBank(const std::function<void()>& switchSource)
{
    try {
        removeFileIfPresent(directory() / "bank.json");
        switchSource();
        // Signed in, the bank also lives in the member cache.
        if (cloudSession()) persist();
    } catch (const std::exception& e) {
        showMessage(e.what());
    }
    publish();
}

void AppModel::exportCambridgeSamples()
{
    if (!canBeginWork()) return;
    chooseSaveFile("Cambridge-2027-practice-samples.json", [this](const std::filesystem::path& file) {
        if (!canBeginWork()) return;
        work_ = BackgroundWork::sampleExport;
        // Building the bank asks the curriculum source for a question per chapter: off the main thread.
        bankTask = runInBackground<std::string>(
            this,
            [tier = selection_->courseTier()](std::stop_token stop) {
                return json::encode(CambridgeCurriculum::sampleBank(tier, stop), json::Form::exported);
            },
            [this, file](TaskResult<std::string> encoded) { samplesBuilt(file, std::move(encoded)); });
        publish();
    });
}

void AppModel::samplesBuilt(const std::filesystem::path& file, TaskResult<std::string> encoded)
{
    try {
        if (writeExport(file, encoded.get()))
            showMessage("已导出 64 个练习单元的示例题。仅供内容审核，不代表完整考点题库或正式试卷。");
    } catch (const std::exception& e) {
        showMessage(e.what());
    }
    work_.reset();
    bankTask.reset();
    publish();
}

} // namespace learnapp
