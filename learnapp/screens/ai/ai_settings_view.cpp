/*
 * Shows the AI service settings as a form over config_, a private copy of the controller's
 * settings. The user's edits go from the widgets into that copy, and the test and save buttons
 * hand it to the controller together with the text of the key field. News comes back through
 * refresh(), run on changes of the controller and the session, which updates the buttons and the
 * status line. Saving can end later than the call that starts it, so saving_ carries the open save
 * from save() to the settleSave() that finds it finished.
 */
#include "learnapp/screens/ai/ai_settings_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace learnapp {
namespace {

using learnkit::AIServiceKind;

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QLineEdit* field(const char* objectName, const QString& prompt)
{
    auto* line = new QLineEdit;
    line->setObjectName(QString::fromUtf8(objectName));
    line->setPlaceholderText(prompt);
    line->setFont(style::font(13));
    return line;
}

} // namespace

AISettingsView::AISettingsView(AIController& ai, const SessionLifecycle& session, QWidget* parent)
    : QWidget(parent), ai_(ai), session_(session),
      enabled_(style::toggle("aiSettings.enabled", QStringLiteral("启用模型服务"), style::ToggleStyle::switchBox)),
      endpoint_(field("aiSettings.endpoint", QStringLiteral("完整接口地址，例如 https://host/v1/chat/completions"))),
      author_(field("aiSettings.model", QStringLiteral("出题与批改模型名称"))),
      reviewer_(field("aiSettings.reviewerModel", QStringLiteral("复核模型名称（留空使用同一模型的独立请求）"))),
      effort_(field("aiSettings.reasoningEffort", QStringLiteral("可选 reasoning_effort（例如 none；须由接口支持）"))),
      key_(field("aiSettings.key", QStringLiteral("API 密钥（留空保留已保存密钥）"))),
      strict_(style::toggle("aiSettings.strictOutput", QStringLiteral("接口支持 JSON Schema 严格输出"),
                            style::ToggleStyle::checkBox)),
      autoGrade_(style::toggle("aiSettings.autoGrade", QStringLiteral("自动批改书面答案"), style::ToggleStyle::checkBox)),
      vision_(style::toggle("aiSettings.vision", QStringLiteral("模型支持图像，可批改作图答案"), style::ToggleStyle::checkBox)),
      test_(style::button("aiSettings.test", style::ButtonStyle::bordered)),
      save_(style::button("aiSettings.save", style::ButtonStyle::prominent)),
      status_(style::label("aiSettings.status", style::caption(), palette::accent(), true)),
      error_(style::label("aiSettings.error", style::caption(), palette::orange(), true))
{
    setObjectName("settings.aiSettings");
    key_->setEchoMode(QLineEdit::Password);

    // Only the user's own edits change the copy; loading it into the fields does not.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { config_.enabled = on; });
    // textEdited fires for typing but not for setText(), so load() and chooseKind() can fill the
    // fields without these handlers running.
    connect(endpoint_, &QLineEdit::textEdited, this, [this](const QString& t) { config_.endpoint = t.toStdString(); });
    connect(author_, &QLineEdit::textEdited, this, [this](const QString& t) { config_.model = t.toStdString(); });
    connect(reviewer_, &QLineEdit::textEdited, this, [this](const QString& t) { config_.reviewerModel = t.toStdString(); });
    connect(effort_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An emptied field becomes nullopt and not an empty string, so "no effort given" has one
        // form in the copy; load() turns it back into empty text.
        config_.reasoningEffort = t.isEmpty() ? std::nullopt : std::optional(t.toStdString()); // kept untrimmed
    });
    connect(strict_, &QCheckBox::clicked, this, [this](bool on) { config_.strictOutput = on; });
    connect(autoGrade_, &QCheckBox::clicked, this, [this](bool on) { config_.autoGrade = on; });
    connect(vision_, &QCheckBox::clicked, this, [this](bool on) { config_.vision = on; });

    connect(test_, &QPushButton::clicked, this, [this] { ai_.testAIConnection(config_, key_->text().toStdString()); });
    save_->setText(QStringLiteral("保存模型配置"));
    connect(save_, &QPushButton::clicked, this, &AISettingsView::save);

    auto* column = style::column(this, 12);
    column->addWidget(style::heading("aiSettings.heading", QStringLiteral("动态出题与自动批改")));
    column->addWidget(enabled_);
    // Creates kind_, which is null until here, so this has to come before load() selects an entry
    // in it.
    column->addWidget(servicePicker());
    for (QWidget* line : {endpoint_, author_, reviewer_, effort_, key_}) column->addWidget(line);
    for (QWidget* toggle : {strict_, autoGrade_, vision_}) column->addWidget(toggle);
    column->addWidget(style::note(
        "aiSettings.note",
        QStringLiteral("启用后，大纲片段、题目及作答（含选择的作图图像）会发送到上方接口。密钥仅存入这台电脑的系统密钥环；"
                       "不随学习记录导出。首次出题需联网下载官方大纲。")));
    column->addWidget(style::row({test_, save_, nullptr}, 10));
    column->addWidget(status_);
    column->addWidget(error_);

    error_->hide();
    // The fields are filled this once. Later changes of the controller go through refresh(), which
    // leaves config_ alone, so they cannot overwrite edits that are not saved yet.
    load();
    (new VisibleRefresh(*this, "aiSettings.refresh", [this] { refresh(); }))
        ->followTurns((new TurnChanges(this))->follow(ai_, &AIController::changed).follow(session_, &SessionLifecycle::changed),
                      &TurnChanges::changed)
        .drawNow();
}

QWidget* AISettingsView::servicePicker()
{
    kind_ = new QComboBox;
    kind_->setObjectName("aiSettings.kind");
    // The enum value is stored with the entry, so both load() and the handler below find a kind by
    // its value and do not depend on the order of the entries.
    for (const auto kind : learnkit::allServiceKinds) kind_->addItem(text(learnkit::rawValue(kind)), static_cast<int>(kind));
    // activated fires when the user picks an entry, not on setCurrentIndex(), so load() does not
    // end up in chooseKind() and lose a stored endpoint.
    connect(kind_, &QComboBox::activated, this,
            [this](int index) { chooseKind(static_cast<AIServiceKind>(kind_->itemData(index).toInt())); });
    auto* caption = style::label("aiSettings.kindLabel", style::font(13));
    caption->setText(QStringLiteral("服务"));
    return style::row({caption, kind_, nullptr}, 10);
}

void AISettingsView::load()
{
    // Copying the stored settings is not a change of kind: a custom endpoint stays as stored.
    config_ = ai_.configuration();
    enabled_->setChecked(config_.enabled);
    kind_->setCurrentIndex(kind_->findData(static_cast<int>(config_.kind)));
    endpoint_->setText(QString::fromStdString(config_.endpoint));
    author_->setText(QString::fromStdString(config_.model));
    reviewer_->setText(QString::fromStdString(config_.reviewerModel));
    effort_->setText(QString::fromStdString(config_.reasoningEffort.value_or("")));
    // An unset value is shown as unticked but stays unset in config_ until the box is clicked, so
    // saving other edits does not turn it into false.
    strict_->setChecked(config_.strictOutput.value_or(false));
    autoGrade_->setChecked(config_.autoGrade);
    vision_->setChecked(config_.vision);
}

void AISettingsView::chooseKind(AIServiceKind kind)
{
    // activated also fires when the current entry is picked again; without this test that would
    // wipe an endpoint the user has typed.
    if (kind == config_.kind) return;
    config_.kind = kind;
    // An address belongs to one kind of service, so a switch replaces it: choosing Ollama fills in
    // the local address, and going from there to another kind leaves the field empty.
    config_.endpoint = kind == AIServiceKind::ollama ? ollamaEndpoint : "";
    endpoint_->setText(QString::fromStdString(config_.endpoint));
}

void AISettingsView::save()
{
    error_->clear();
    try {
        ai_.saveAISettings(config_, key_->text().toStdString());
        // Reached only when the call did not throw. After a throw there is no new outcome to wait
        // for, and the message is already in error_.
        saving_ = true;
    } catch (const std::exception& failure) {
        error_->setText(QString::fromUtf8(failure.what()));
    }
    // Called at once because the save may be over already, for instance when no key is being
    // stored; otherwise a later refresh() settles it.
    settleSave();
}

void AISettingsView::settleSave()
{
    // Acts once per save. While the key is still being stored, saving_ stays true and the block is
    // skipped; the first call after savingKey() turns false resets the flag and handles the
    // outcome, and later calls leave the key field alone.
    if (saving_ && !ai_.savingKey()) {
        saving_ = false;
        // The typed key is cleared only on success, so after a failure the user can save again
        // without entering it anew.
        if (ai_.saveError().empty())
            key_->clear();
        else
            error_->setText(QString::fromStdString(ai_.saveError()));
    }
    // Outside the block on purpose: it also shows a message set by a throw in save(), and hides
    // the label once save() has cleared the text.
    error_->setVisible(!error_->text().isEmpty());
}

void AISettingsView::refresh()
{
    // A change of the controller may be the news that the key has been stored, so an open save is
    // settled before the buttons are updated.
    settleSave();
    // A connection test, a busy session or a running calibration disables both buttons, so neither
    // a test nor a save can be started from here meanwhile.
    const bool idle = !ai_.testing() && !session_.busy() && !ai_.calibrating();
    test_->setText(ai_.testing() ? QStringLiteral("测试中…") : QStringLiteral("测试连接"));
    test_->setEnabled(idle);
    save_->setEnabled(idle);
    status_->setText(QString::fromStdString(ai_.status()));
    status_->setVisible(!ai_.status().empty());
}

} // namespace learnapp
