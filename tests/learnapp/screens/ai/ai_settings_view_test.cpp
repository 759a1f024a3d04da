#include "learnapp/screens/ai/ai_settings_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnapp/platform/model_credential_store.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/fake_model_service.hpp"
#include "support/held_secret_store.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace testsupport;
using namespace std::chrono_literals;
using learnapp::AISettingsView;
using learnapp::AppModel;
using learnkit::AIConfiguration;
using learnkit::AIServiceKind;

class AISettingsViewTest : public ScreenTest {
protected:
    AISettingsViewTest() { present(AppModel::Sheet::settings); }

    // A fresh form, as the settings sheet makes one each time it opens.
    std::unique_ptr<AISettingsView> open()
    {
        auto form = std::make_unique<AISettingsView>(model->ai(), model->session());
        form->show();
        settle();
        return form;
    }

    static void type(const QWidget& form, const char* field, const QString& text)
    {
        auto* line = find<QLineEdit>(form, field);
        line->setText(text);
        Q_EMIT line->textEdited(text); // as typing reports it
    }
    static void pickKind(const QWidget& form, AIServiceKind kind)
    {
        auto* picker = find<QComboBox>(form, "aiSettings.kind");
        const int index = picker->findData(static_cast<int>(kind));
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }
    // Saves as the button does and waits until the keyring has answered.
    void save(const QWidget& form)
    {
        click(form, "aiSettings.save");
        ASSERT_TRUE(waitUntil([&] { return !model->ai().savingKey(); }, 60000));
        settle();
    }
    std::string storedKey() const
    {
        return learnapp::ModelCredentialStore(learnapp::AIController::keyService, bed.modelKeys).load();
    }

    AIConfiguration stored() const
    {
        return {true,
                AIServiceKind::compatible,
                "https://models.example.org/v1/chat/completions",
                "author-m",
                "review-m",
                false,
                true,
                std::nullopt,
                std::nullopt};
    }
};

TEST_F(AISettingsViewTest, ShowsTheControllersSettingsButNeverTheStoredKey)
{
    learnapp::ModelCredentialStore(learnapp::AIController::keyService, bed.modelKeys).save("sk-stored-secret");
    model->ai().useConfiguration(stored());
    const auto form = open();

    EXPECT_EQ(form->configuration(), stored());
    EXPECT_TRUE(find<QCheckBox>(*form, "aiSettings.enabled")->isChecked());
    EXPECT_EQ(find<QComboBox>(*form, "aiSettings.kind")->currentText(), "OpenAI 兼容接口");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.endpoint")->text(), "https://models.example.org/v1/chat/completions");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.model")->text(), "author-m");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.reviewerModel")->text(), "review-m");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.reasoningEffort")->text(), "");
    auto* key = find<QLineEdit>(*form, "aiSettings.key");
    EXPECT_EQ(key->text(), "");
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    EXPECT_EQ(key->placeholderText(), "API 密钥（留空保留已保存密钥）");
    // Without a value the strict-output switch shows off.
    EXPECT_FALSE(find<QCheckBox>(*form, "aiSettings.strictOutput")->isChecked());
    EXPECT_FALSE(find<QCheckBox>(*form, "aiSettings.autoGrade")->isChecked());
    EXPECT_TRUE(find<QCheckBox>(*form, "aiSettings.vision")->isChecked());
    EXPECT_EQ(text(*form, "aiSettings.test"), "测试连接");
    EXPECT_FALSE(shown(*form, "aiSettings.status"));
    EXPECT_FALSE(shown(*form, "aiSettings.error"));

    const auto* picker = find<QComboBox>(*form, "aiSettings.kind");
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(1), "本机 Ollama");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.endpoint")->placeholderText(),
              "完整接口地址，例如 https://host/v1/chat/completions");
}

TEST_F(AISettingsViewTest, ChangingTheKindReplacesTheEndpoint)
{
    const auto form = open();
    type(*form, "aiSettings.endpoint", "https://typed.example.org/v1/chat/completions");
    pickKind(*form, AIServiceKind::ollama);
    EXPECT_EQ(form->configuration().kind, AIServiceKind::ollama);
    EXPECT_EQ(form->configuration().endpoint, "http://127.0.0.1:11434/api/chat");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.endpoint")->text(), "http://127.0.0.1:11434/api/chat");

    pickKind(*form, AIServiceKind::compatible);
    EXPECT_EQ(form->configuration().endpoint, "");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.endpoint")->text(), "");

    // A stored local server keeps its own address when the form opens.
    auto local = stored();
    local.kind = AIServiceKind::ollama;
    local.endpoint = "http://127.0.0.1:8080/api/chat";
    model->ai().useConfiguration(local);
    EXPECT_EQ(open()->configuration().endpoint, "http://127.0.0.1:8080/api/chat");
}

TEST_F(AISettingsViewTest, OptionalFieldsStoreWhatWasTyped)
{
    struct Case {
        QString typed;
        std::optional<std::string> effort;
    };
    for (const auto& c : {Case{"", std::nullopt}, Case{" ", " "}, Case{"none", "none"}}) {
        model->ai().useConfiguration(AIConfiguration::remotePreset());
        const auto form = open();
        type(*form, "aiSettings.reasoningEffort", c.typed);
        click(*form, "aiSettings.save");
        EXPECT_EQ(model->ai().configuration().reasoningEffort, c.effort) << c.typed.toStdString();
    }

    model->ai().useConfiguration(stored());
    const auto form = open();
    auto* strict = find<QCheckBox>(*form, "aiSettings.strictOutput");
    strict->click();
    EXPECT_EQ(form->configuration().strictOutput, true);
    strict->click();
    EXPECT_EQ(form->configuration().strictOutput, false); // explicit, no longer absent
    find<QCheckBox>(*form, "aiSettings.autoGrade")->click();
    find<QCheckBox>(*form, "aiSettings.enabled")->click();
    click(*form, "aiSettings.save");
    auto expected = stored();
    expected.strictOutput = false;
    expected.autoGrade = true;
    expected.enabled = false;
    EXPECT_EQ(model->ai().configuration(), expected);
    EXPECT_EQ(text(*form, "aiSettings.status"), "AI 服务已关闭，使用本地题库");
}

TEST_F(AISettingsViewTest, SavingStoresANewKeyAndKeepsAnEmptyOne)
{
    const auto form = open();
    type(*form, "aiSettings.endpoint", "https://models.example.org/v1/chat/completions");
    type(*form, "aiSettings.model", "author-m");
    find<QCheckBox>(*form, "aiSettings.enabled")->click();
    type(*form, "aiSettings.key", "sk-first");
    save(*form);
    EXPECT_EQ(storedKey(), "sk-first");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "");
    EXPECT_EQ(model->ai().configuration().model, "author-m");
    EXPECT_TRUE(shown(*form, "aiSettings.status"));
    EXPECT_EQ(text(*form, "aiSettings.status"), "已启用 OpenAI 兼容接口 · author-m");

    click(*form, "aiSettings.save");
    EXPECT_EQ(storedKey(), "sk-first");
    type(*form, "aiSettings.key", "sk-second");
    save(*form);
    EXPECT_EQ(storedKey(), "sk-second");
}

TEST_F(AISettingsViewTest, SaveFailuresShowUnderTheButtonsAndKeepTheTypedKey)
{
    const auto form = open();
    type(*form, "aiSettings.key", "sk-typed");

    // Closed settings refuse.
    dismiss(AppModel::Sheet::settings);
    click(*form, "aiSettings.save");
    EXPECT_TRUE(shown(*form, "aiSettings.error"));
    EXPECT_EQ(text(*form, "aiSettings.error"), "请先进入管理员设置。");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "sk-typed");
    EXPECT_EQ(model->ai().configuration(), AIConfiguration::remotePreset());

    // An enabled service needs a sound address.
    present(AppModel::Sheet::settings);
    find<QCheckBox>(*form, "aiSettings.enabled")->click();
    type(*form, "aiSettings.endpoint", "http://models.example.org/v1/chat/completions");
    click(*form, "aiSettings.save");
    EXPECT_EQ(text(*form, "aiSettings.error"),
              "请输入模型名称和完整 API 地址；远程接口须用 HTTPS，本机可用 HTTP，地址不能含密码或查询参数。");
    EXPECT_EQ(storedKey(), "");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "sk-typed");

    // A later success clears the error.
    type(*form, "aiSettings.endpoint", "https://models.example.org/v1/chat/completions");
    save(*form);
    EXPECT_FALSE(shown(*form, "aiSettings.error"));
    EXPECT_EQ(storedKey(), "sk-typed");
}

TEST_F(AISettingsViewTest, TheSheetSaysItWaitsForTheKeyringUntilItAnswers)
{
    auto keyring = std::make_shared<HeldSecretStore>();
    auto environment = bed.environment();
    environment.modelKeys
        = std::make_shared<learnapp::BoundedSecretStore>(keyring, learnapp::BoundedSecretStore::Limits{60s, 60s});
    model.reset(); // first: the instance lock goes with it
    model = std::make_unique<AppModel>(environment);
    present(AppModel::Sheet::settings);
    const auto form = open();
    type(*form, "aiSettings.key", "sk-typed");

    // As when the desktop asks the user to create a keyring first.
    click(*form, "aiSettings.save");
    EXPECT_EQ(text(*form, "aiSettings.status"), "正在等待系统密钥环保存密钥…");
    EXPECT_FALSE(enabled(*form, "aiSettings.save"));
    EXPECT_FALSE(enabled(*form, "aiSettings.test"));
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "sk-typed");

    keyring->failure = learnapp::KeyringFailure::locked;
    keyring->release();
    ASSERT_TRUE(waitUntil([&] { return !model->ai().savingKey(); }, 60000));
    settle();
    EXPECT_EQ(text(*form, "aiSettings.error"), "无法保存模型服务密钥（系统密钥环已锁定）。");
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "sk-typed");
    EXPECT_TRUE(enabled(*form, "aiSettings.save"));

    keyring->failure.reset();
    save(*form);
    EXPECT_FALSE(shown(*form, "aiSettings.error"));
    EXPECT_EQ(find<QLineEdit>(*form, "aiSettings.key")->text(), "");
    EXPECT_EQ(keyring->stored(learnapp::AIController::keyService, "model-api-key"), "sk-typed");
}

TEST_F(AISettingsViewTest, ButtonsWaitWhileALongOperationRuns)
{
    const auto form = open();
    for (auto& operation : longOperations()) {
        operation.begin();
        EXPECT_FALSE(enabled(*form, "aiSettings.test")) << operation.name;
        EXPECT_FALSE(enabled(*form, "aiSettings.save")) << operation.name;
        if (model->ai().testing()) {
            EXPECT_EQ(text(*form, "aiSettings.test"), "测试中…");
            EXPECT_EQ(text(*form, "aiSettings.status"), "正在测试模型 JSON 输出…");
        }
        operation.end();
        EXPECT_TRUE(enabled(*form, "aiSettings.test")) << operation.name;
        EXPECT_TRUE(enabled(*form, "aiSettings.save")) << operation.name;
        EXPECT_EQ(text(*form, "aiSettings.test"), "测试连接");
    }
}

// The connection test with the real engine against a model service on this machine.
class AIConnectionTestTest : public AISettingsViewTest {
protected:
    AIConnectionTestTest()
    {
        relaunch(nullptr);
        present(AppModel::Sheet::settings);
    }

    std::unique_ptr<AISettingsView> formFor(const std::string& key)
    {
        auto form = open();
        type(*form, "aiSettings.endpoint", QString::fromStdString(service.url("/v1/chat/completions")));
        type(*form, "aiSettings.model", "author-m");
        find<QCheckBox>(*form, "aiSettings.enabled")->click();
        type(*form, "aiSettings.key", QString::fromStdString(key));
        return form;
    }
    void testAndWait(const QWidget& form)
    {
        click(form, "aiSettings.test");
        ASSERT_TRUE(waitUntil([&] { return !model->ai().testing(); }, 60000));
        settle();
    }

    FakeModelService service;
};

TEST_F(AIConnectionTestTest, TheTestTriesTheTypedSettingsWithoutSavingThem)
{
    service.enqueue(FakeModelService::content(R"({"ok":true})"));
    const auto form = formFor("sk-typed");
    testAndWait(*form);
    EXPECT_EQ(text(*form, "aiSettings.status"), "连接成功，模型 JSON 输出有效。");
    EXPECT_EQ(service.lastRequest().header("Authorization"), "Bearer sk-typed");
    EXPECT_EQ(service.lastRequest().model(), "author-m");
    EXPECT_EQ(model->ai().configuration(), AIConfiguration::remotePreset());
    EXPECT_EQ(storedKey(), "");
    EXPECT_FALSE(shown(*form, "aiSettings.error"));
}

TEST_F(AIConnectionTestTest, AFailedTestIsReportedInTheStatusLineWithoutTheKey)
{
    FakeModelService::Reply refused;
    refused.status = 401;
    refused.body = R"({"error":{"message":"bad key"}})";
    service.enqueue(refused);
    const auto form = formFor("sk-wrong-secret");
    testAndWait(*form);
    const auto status = text(*form, "aiSettings.status");
    EXPECT_TRUE(status.startsWith("连接测试失败：")) << status.toStdString();
    EXPECT_FALSE(status.contains("sk-wrong-secret"));
    EXPECT_FALSE(shown(*form, "aiSettings.error"));
    EXPECT_TRUE(enabled(*form, "aiSettings.test"));
}

} // namespace
