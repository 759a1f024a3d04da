/*
 * Lets an administrator choose where questions come from, handing each click straight to the bank
 * controller. The typed server address is the one value held here: load() puts it in, endpoint()
 * gives it back to the settings save, and sync() passes it on for an immediate fetch. Everything
 * shown is derived again in refresh(), which runs at construction, on each change to the address
 * text and whenever the owning sheet calls it.
 */
#include "learnapp/screens/settings/bank_group.hpp"

#include "learnapp/controller/bank/question_bank_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/settings/settings_parts.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace learnapp {
namespace {

// The connection is tied to the context object, so it is dropped when that object is destroyed and
// the action cannot run with a dangling capture.
QPushButton* actionButton(const char* objectName, const QString& text, QObject* context, std::function<void()> action)
{
    auto* button = style::button(objectName, style::ButtonStyle::bordered);
    button->setText(text);
    QObject::connect(button, &QPushButton::clicked, context, std::move(action));
    return button;
}

} // namespace

// The sync button starts without text because its label depends on whether the session is busy;
// the refresh() at the end of the constructor fills it in. The click lambdas capture this but run
// only on a click, after construction.
BankGroup::BankGroup(const SettingsParts& parts, QWidget* parent)
    : QWidget(parent), parts_(parts), source_(style::label("settings.source", style::caption(), palette::accent(), true)),
      exportSamples_(actionButton("settings.exportSamples", QStringLiteral("导出 Cambridge 各单元示例题（供审核）"), this,
                                  [this] { parts_.bank.exportCambridgeSamples(); })),
      endpoint_(new QLineEdit), sync_(actionButton("settings.sync", QString(), this, [this] { sync(); }))
{
    auto* heading = style::heading("settings.bankHeading", QStringLiteral("题库接入"));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(
        actionButton("settings.importBank", QStringLiteral("导入 JSON 题库"), this, [this] { parts_.bank.importBank(); }));
    actions->addWidget(
        actionButton("settings.resetDemo", QStringLiteral("恢复演示题库"), this, [this] { parts_.bank.resetDemo(); }));
    actions->addWidget(actionButton("settings.restoreCambridge", QStringLiteral("使用 Cambridge 2027"), this,
                                    [this] { parts_.bank.restoreCambridge(); }));
    actions->addStretch(1);

    endpoint_->setObjectName("settings.endpoint");
    endpoint_->setPlaceholderText(QStringLiteral("https://bank.example.com/question-bank"));
    // Typing must reach refresh() because the sync button depends on whether the field is empty.
    // The new text is not passed along; refresh() reads the field itself.
    connect(endpoint_, &QLineEdit::textChanged, this, &BankGroup::refresh);

    auto* note
        = style::note("settings.bankNote", QStringLiteral("同步与导入在开始练习前完成。接入规范见项目 docs/question-api.md。"
                                                          "支持单选、数字、书面题和 v3 分项评分/材料元数据。"));

    auto* column = style::column(this, 12);
    column->addWidget(heading);
    column->addWidget(source_);
    column->addLayout(actions);
    column->addWidget(exportSamples_, 0, Qt::AlignLeft);
    column->addWidget(endpoint_);
    column->addWidget(sync_, 0, Qt::AlignLeft);
    column->addWidget(note);
    refresh();
}

// Setting a different text emits textChanged, so the sync button follows a loaded address without
// a separate refresh() call.
void BankGroup::load(const std::string& endpoint) { endpoint_->setText(QString::fromStdString(endpoint)); }

std::string BankGroup::endpoint() const { return endpoint_->text().toStdString(); }

void BankGroup::refresh()
{
    const bool busy = parts_.session.busy();
    source_->setText(QString::fromStdString(parts_.selection.source()));
    exportSamples_->setEnabled(!busy);
    sync_->setText(busy ? QStringLiteral("正在同步…") : QStringLiteral("通过 HTTPS 同步题库"));
    // Only emptiness is tested, not the form of the address: when idle, an empty field disables
    // the button and a single typed character enables it. The placeholder does not count as text.
    sync_->setEnabled(!busy && !endpoint_->text().isEmpty());
}

void BankGroup::sync()
{
    // The fetch uses the typed address at once; it is stored for later launches only by a save.
    parts_.settings.setBankEndpoint(endpoint());
    // fetchBank() takes no address, so the endpoint has to be handed to the settings controller
    // first; in the other order the fetch would start before the typed address was set.
    parts_.bank.fetchBank();
}

} // namespace learnapp
