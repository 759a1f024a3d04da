/*
 * Assembles the settings sheet from separate groups and moves values between them and the settings
 * controller. load() fills the groups once at construction, the user edits them, and save()
 * gathers them into a single controller call whose exception text is shown above the buttons.
 * Model changes run a separate path, refresh(), which updates only status texts and enabled
 * states. Keeping the two paths apart is what protects unsaved input while the model changes.
 */
#include "learnapp/screens/settings/settings_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/ai/ai_settings_view.hpp"
#include "learnapp/screens/ai/calibration_settings_view.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/settings/bank_group.hpp"
#include "learnapp/screens/settings/grade_display_group.hpp"
#include "learnapp/screens/settings/strict_mode_group.hpp"
#include "learnapp/screens/students/student_goal_settings_view.hpp"
#include "learnkit/records/administrator_password.hpp"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace learnapp {
namespace {

// The returned widget has no parent; the form column that it is added to takes ownership.
QWidget* passwordNote()
{
    auto* heading = style::heading("settings.passwordHeading", QStringLiteral("统一管理员密码"));
    auto* note = style::note("settings.passwordNote",
                             QStringLiteral("管理员密码由软件内置，用于结束练习及进入管理员设置，无需首次设置。"));
    // The built-in password is the README's default: how the machine's administrator replaces it.
    auto* change = style::note("settings.passwordChange",
                               QStringLiteral("如需更改，请本机管理员按 README 中“Administrator password”一节生成密码记录，"
                                              "以 root 身份安装为 %1。")
                                   .arg(QString::fromUtf8(learnkit::AdministratorPassword::systemRecordPath.data(),
                                                          learnkit::AdministratorPassword::systemRecordPath.size())));

    auto* group = new QWidget;
    auto* column = style::column(group, 10);
    column->addWidget(heading);
    column->addWidget(note);
    column->addWidget(change);
    return group;
}

} // namespace

// One condition serves two places: refresh() uses it to enable both buttons, and RootView uses it
// to decide whether the sheet may be closed. A new kind of running work added here therefore
// blocks both.
bool settingsDismissable(const AppModel& model) { return !model.busy() && !model.calibrating() && !model.aiTesting(); }

// Most child widgets are created without a parent and get one when their layout is attached to a
// widget, so a widget left out of every layout would not be owned by the sheet.
SettingsView::SettingsView(AppModel& model, QWidget* parent)
    : Card(palette::panel(), 12, parent), model_(model), strict_(new StrictModeGroup(model_)), grades_(new GradeDisplayGroup),
      bank_(new BankGroup(model_)), error_(style::label("settings.error", style::caption(), palette::orange(), true)),
      cancel_(style::button("settings.cancel", style::ButtonStyle::bordered)),
      save_(style::button("settings.save", style::ButtonStyle::prominent))
{
    setObjectName("settings");
    setFixedSize(610, 720);
    setOutline(palette::faded(Qt::white, 0.1));

    auto* title = style::label("settings.title", style::font(24, QFont::Bold));
    title->setText(QStringLiteral("管理员设置"));
    auto* header = style::endsRow(title, icons::symbol("settings.symbol", "slider.horizontal.3", palette::accent(), 22));

    // The AI panels and the bank group share a column of their own so that they sit closer
    // together, at 12, than the form's main sections at 24.
    auto* aiAndBank = new QWidget;
    auto* aiAndBankColumn = style::column(aiAndBank, 12);
    aiAndBankColumn->addWidget(new AISettingsView(model_));
    aiAndBankColumn->addWidget(new CalibrationSettingsView(model_));
    aiAndBankColumn->addWidget(style::divider());
    aiAndBankColumn->addWidget(bank_);

    auto* form = new QWidget;
    auto* formColumn = style::column(form, 24);
    formColumn->setContentsMargins(0, 0, 12, 0); // room for the scroll bar
    formColumn->addWidget(passwordNote());
    formColumn->addWidget(style::divider());
    formColumn->addWidget(new StudentGoalSettingsView(model_.students()));
    formColumn->addWidget(style::divider());
    formColumn->addWidget(strict_);
    formColumn->addWidget(style::divider());
    formColumn->addWidget(grades_);
    formColumn->addWidget(style::divider());
    formColumn->addWidget(aiAndBank);

    cancel_->setText(QStringLiteral("取消"));
    // Cancelling writes nothing back. The typed form values are simply left behind, since the
    // controller receives them only through save().
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.dismiss(AppModel::Sheet::settings); });
    save_->setText(QStringLiteral("保存设置"));
    connect(save_, &QPushButton::clicked, this, &SettingsView::save);
    auto* buttons = style::endsRow(cancel_, save_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(22);
    column->addLayout(header);
    // The stretch of 1 gives the form all the height left over in the fixed 720, so the title,
    // error and buttons stay in view while only the form scrolls.
    column->addWidget(style::scrollArea("settings.scroll", form), 1);
    column->addWidget(error_);
    column->addLayout(buttons);

    // A hidden label takes no room in the column, so the form has that height until a save fails.
    error_->hide();
    load();
    (new VisibleRefresh(*this, "settings.refresh", [this] { refresh(); }))->followTurns(model_, &AppModel::changed).drawNow();
}

// Runs once, from the constructor. Calling it on model changes as well would overwrite what the
// administrator has typed but not saved.
void SettingsView::load()
{
    grades_->load(model_.settings().gradeScale(), model_.settings().gradeStyle());
    strict_->load(model_.settings().strictMode());
    bank_->load(model_.settings().bankEndpoint());
}

void SettingsView::save()
{
    // The controller checks everything; on success it closes the sheet.
    try {
        // All four values go in one call, and the getters run inside the try block too, so a
        // failure while reading a group is reported the same way as one raised by the controller.
        model_.settings().save(grades_->thresholds(), grades_->style(), strict_->strict(), bank_->endpoint());
    } catch (const std::exception& failure) {
        // A failure leaves the groups untouched, so the input can be corrected and saved again.
        // The next failure replaces this text.
        error_->setText(QString::fromUtf8(failure.what()));
        // An exception with an empty message keeps the label hidden instead of opening a blank
        // row.
        error_->setVisible(!error_->text().isEmpty());
    }
}

// Does not touch the grade group, the strict switch or the address text, because those hold
// unsaved input.
void SettingsView::refresh()
{
    strict_->refresh();
    bank_->refresh();
    const bool idle = settingsDismissable(model_);
    cancel_->setEnabled(idle);
    save_->setEnabled(idle);
}

} // namespace learnapp
