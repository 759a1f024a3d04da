/*
 * Runs a sheet with two modes, picking or editing a profile and drafting a new one, told apart by
 * creating_. load() and create() fill the fields and end in refresh(), which derives titles,
 * visibility and button states from creating_, selectedID_ and the controllers. Changes in the
 * students, navigation or cloud controllers lead to refresh() as well, so it must not reset typed
 * fields. The chosen time zone is kept in the combo box's "edited" property, since the list itself
 * can be rebuilt. use() and save() hand the work to the students controller and show a refusal in
 * the error label.
 */
#include "learnapp/screens/students/student_profile_view.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/students/daily_course_targets_editor.hpp"
#include "learnapp/screens/students/student_picker.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/text.hpp"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <set>

namespace learnapp {

using namespace learnkit;

namespace {

QString systemZone() { return QString::fromStdString(Calendar::currentTimeZoneID()); }

} // namespace

QStringList StudentProfileView::zones(const QString& edited)
{
    // The set sorts and drops duplicates. Editing Asia/Singapore on a machine set to Europe/London
    // gives five entries; two zones outside the fixed ones give seven. Keeping the edited zone in
    // the list means a stored zone is never lost for not being among the fixed ones.
    std::set<QString> unique{edited,
                             systemZone(),
                             QStringLiteral("Asia/Ho_Chi_Minh"),
                             QStringLiteral("Asia/Singapore"),
                             QStringLiteral("Asia/Shanghai"),
                             QStringLiteral("Europe/London"),
                             QStringLiteral("America/New_York")};
    return {unique.begin(), unique.end()};
}

// Builds the widgets, connects them, and calls load() last, because load() and the refresh() it
// ends in touch nearly all of them.
StudentProfileView::StudentProfileView(NavigationController& navigation, const CloudAccountController& cloud,
                                       StudentsController& students, QWidget* parent)
    : Card(palette::canvas(), 12, parent), navigation_(navigation), cloud_(cloud), students_(students),
      title_(style::label("profile.title", style::font(17, QFont::Bold))),
      close_(style::button("profile.close", style::ButtonStyle::bordered)), choose_(new QWidget),
      picker_(new StudentPicker("profile.students")),
      pickNote_(style::label("profile.pickNote", style::caption(), palette::muted(), true)),
      back_(style::button("profile.back", style::ButtonStyle::bordered)), form_(new QWidget),
      formHeading_(style::label("profile.formHeading", style::headline())), name_(new QLineEdit), zone_(new QComboBox),
      targets_(new DailyCourseTargetsEditor("profile")), days_(style::stepper("profile.days", 1, 7, QStringLiteral("天"))),
      save_(style::button("profile.save", style::ButtonStyle::prominent)),
      error_(style::label("profile.error", style::caption(), palette::orange(), true)),
      membership_(style::label("profile.membership", style::caption(), palette::muted(), true))
{
    setObjectName("profile");
    setFixedSize(680, 730);
    setOutline(palette::faded(Qt::white, 0.1));

    close_->setText(QStringLiteral("关闭"));
    connect(close_, &QPushButton::clicked, this, [this] { navigation_.dismiss(NavigationController::Sheet::studentProfile); });

    auto* chooseColumn = style::column(choose_, 8);
    auto* pickerLabel = style::label("profile.studentsLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("已有资料"));
    chooseColumn->addWidget(style::row({pickerLabel, picker_, nullptr}, 10));
    // A pick just moves selectedID_. The current student stays the same until use(), and refresh()
    // hides the form while the two differ.
    picker_->onChosen([this](const Uuid& id) {
        selectedID_ = id;
        refresh();
    });
    auto* use = style::button("profile.use", style::ButtonStyle::prominent);
    use->setText(QStringLiteral("使用这份资料"));
    connect(use, &QPushButton::clicked, this, &StudentProfileView::use);
    auto* createButton = style::button("profile.create", style::ButtonStyle::bordered);
    createButton->setText(QStringLiteral("创建我的资料"));
    connect(createButton, &QPushButton::clicked, this, &StudentProfileView::create);
    chooseColumn->addWidget(style::row({use, createButton, nullptr}, 10));
    pickNote_->setText(QStringLiteral("选择后点击“使用这份资料”，再查看或修改自己的资料。"));
    chooseColumn->addWidget(pickNote_);
    back_->setText(QStringLiteral("返回选择已有资料"));
    // Going back runs load(), so the draft is dropped and the current student's values return.
    connect(back_, &QPushButton::clicked, this, &StudentProfileView::load);

    auto* formColumn = style::column(form_, 12);
    formColumn->addWidget(style::divider());
    formColumn->addWidget(formHeading_);
    name_->setObjectName("profile.name");
    name_->setPlaceholderText(QStringLiteral("姓名或昵称（最多 40 字）"));
    // A blank name disables saving. refresh() repeats the test because textChanged stays silent
    // when the text is set to what it already was.
    connect(name_, &QLineEdit::textChanged, this, [this] { save_->setEnabled(!text::isBlank(name_->text().toStdString())); });
    formColumn->addWidget(name_);
    zone_->setObjectName("profile.zone");
    // Mirrors the user's choice into the property, from which fillZones() restores it after
    // rebuilding the list.
    connect(zone_, &QComboBox::currentTextChanged, this, [this](const QString& zone) { zone_->setProperty("edited", zone); });
    auto* zoneLabel = style::label("profile.zoneLabel", style::font(13));
    zoneLabel->setText(QStringLiteral("报告时区"));
    formColumn->addWidget(style::row({zoneLabel, zone_, nullptr}, 10));
    formColumn->addWidget(
        style::note("profile.zoneNote", QStringLiteral("日期、今日进度和报告按这个时区计算。越南可选择 Asia/Ho_Chi_Minh。")));
    formColumn->addWidget(targets_);
    formColumn->addWidget(style::captioned("profile.daysLabel", QStringLiteral("每周学习目标"), days_));
    formColumn->addWidget(style::note(
        "profile.targetsNote", QStringLiteral("小目标按六科分别统计，每科都达到自己的目标才算全部完成，答错及待批改也计入；重复订"
                                              "正、空白和作废题不计入。完成数量不等于掌握程度，分数和六科卷子计划另外查看。")));
    connect(save_, &QPushButton::clicked, this, &StudentProfileView::save);
    formColumn->addWidget(save_, 0, Qt::AlignLeft);

    auto* content = new QWidget;
    auto* column = style::column(content, 18);
    auto* intro = style::label("profile.intro", style::font(11), palette::muted(), true);
    intro->setText(
        QStringLiteral("姓名或昵称用于区分学习记录。每个人的作答、累计评分、报告和异常记录分别保存。创建资料无需管理员密码。"));
    column->addWidget(intro);
    column->addWidget(choose_);
    column->addWidget(back_, 0, Qt::AlignLeft);
    column->addWidget(form_);
    column->addWidget(error_);
    column->addWidget(membership_);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 28, 28, 28);
    outer->setSpacing(18);
    outer->addLayout(style::endsRow(title_, close_));
    outer->addWidget(style::scrollArea("profile.scroll", content), 1);

    // The three controllers' signals are gathered in one TurnChanges object, and the refresh
    // follows that object instead of each controller.
    auto& changes = (new TurnChanges(this))
                        ->follow(students_, &StudentsController::changed)
                        .follow(navigation_, &NavigationController::changed)
                        .follow(cloud_, &CloudAccountController::changed);
    (new VisibleRefresh(*this, "profile.refresh", [this] { refresh(); }))->followTurns(changes, &TurnChanges::changed);
    load();
}

// Returns the sheet to the current student: selection, fields and mode. Unsaved edits and any
// error text are discarded.
void StudentProfileView::load()
{
    const auto student = students_.student();
    selectedID_ = student.id;
    name_->setText(QString::fromStdString(student.name));
    // The zone goes into the property, not the combo box, whose list may not contain it yet. The
    // refresh() below notices the difference and fills the list.
    zone_->setProperty("edited", QString::fromStdString(student.timeZoneID));
    targets_->setTargets(student.dailyCourseTargets.value_or(StudentProfile::defaultDailyCourseTargets()));
    days_->setValue(static_cast<int>(student.weeklyDays));
    creating_ = false;
    showError({});
    refresh();
}

// Starts a blank draft with the machine's time zone, default targets and seven days. selectedID_
// is left alone and nothing is stored before save().
void StudentProfileView::create()
{
    creating_ = true;
    name_->clear();
    zone_->setProperty("edited", systemZone());
    targets_->setTargets(StudentProfile::defaultDailyCourseTargets());
    days_->setValue(7);
    showError({});
    refresh();
}

void StudentProfileView::fillZones()
{
    const auto edited = zone_->property("edited").toString();
    // Without the blocker, the passing texts from clear() and addItems() would be written into the
    // property by the currentTextChanged handler.
    const QSignalBlocker blocker(zone_);
    zone_->clear();
    zone_->addItems(zones(edited));
    // This finds a match because zones() includes the edited zone.
    zone_->setCurrentText(edited);
}

void StudentProfileView::refresh()
{
    // While a student still has to be chosen, the close button is hidden, so the sheet cannot be
    // dismissed from here.
    const bool entry = navigation_.studentEntryRequired();
    title_->setText(entry ? QStringLiteral("选择或创建我的资料") : QStringLiteral("个人资料"));
    close_->setVisible(!entry);

    const auto current = students_.student().id;
    // The list shows selectedID_, not the current student, so a pick awaiting use() survives a
    // refresh.
    picker_->list(students_.store().students, selectedID_);
    choose_->setVisible(!creating_);
    back_->setVisible(creating_);
    pickNote_->setVisible(!creating_ && selectedID_ != current);
    // The fields belong to the current student or to a draft. If A is current and B is picked, the
    // form is hidden and the note asks for confirmation; once creating, the form shows and the
    // note does not.
    form_->setVisible(creating_ || selectedID_ == current);
    formHeading_->setText(creating_ ? QStringLiteral("新建资料") : QStringLiteral("我的基本资料"));
    save_->setText(creating_ ? QStringLiteral("创建并开始学习") : QStringLiteral("保存我的资料"));
    save_->setEnabled(!text::isBlank(name_->text().toStdString()));
    // The list is rebuilt just when it is out of step, which avoids refilling it on each refresh.
    // The count test covers an empty zone, where both texts are equal although nothing has been
    // listed yet.
    if (zone_->currentText() != zone_->property("edited").toString() || zone_->count() == 0) fillZones();

    membership_->setText((cloud_.cloudSession() ? QStringLiteral("资料属于当前会员，先保存本机，再同步云端。")
                                                : QStringLiteral("当前为本地资料，可从会员账号入口登录并选择导入。"))
                         + QStringLiteral("考试范围、模型配置及人工改分仍由管理员管理；学习中不能创建或切换资料。"));
}

// Makes the picked profile the current one. A refusal comes as an exception; it is shown and the
// pick stays as it was.
void StudentProfileView::use()
{
    try {
        students_.useStudentProfile(selectedID_);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void StudentProfileView::save()
{
    try {
        // creating_ tells the controller whether this is a new profile or a change to the existing
        // one. If it throws, the fields and the mode stay, so the user can correct them and save
        // again.
        students_.savePersonalProfile(name_->text().toStdString(), zone_->currentText().toStdString(), targets_->targets(),
                                      days_->value(), creating_);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

// An empty text hides the label, which is how load() and create() remove an earlier error.
void StudentProfileView::showError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

} // namespace learnapp
