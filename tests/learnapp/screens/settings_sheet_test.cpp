/*
 * Drives the settings sheet over a real controller and checks both directions: what the controller
 * holds appears in the form, and what is typed reaches the controller and the stored settings only
 * by the right button. Tests build the widget with open(), edit it through its named children and
 * then compare three places: the form, model->settings() and bed.settings. The widget and its
 * presentation are separate: saving or cancelling clears the model's presented state, while the
 * widget lives as long as the test's pointer to it.
 */
#include "learnapp/screens/settings/settings_view.hpp"

#include "learnkit/records/administrator_password.hpp"
#include "screen_fixture.hpp"
#include "support/fake_lock_port.hpp"
#include "support/held_grading.hpp"

#include <QCheckBox>
#include <QLineEdit>

#include <array>
#include <filesystem>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::GradeStyle;

// In the order A to D, which thresholds() and type() rely on: index i of their arrays belongs to
// field i here. E has no field, since its boundary is always 0.
constexpr std::array<const char*, 4> thresholdFields{"settings.thresholdA", "settings.thresholdB", "settings.thresholdC",
                                                     "settings.thresholdD"};

class SettingsSheetTest : public ScreenTest {
protected:
    // Sets only the presented state in the model, so that tests can tell a refused save (still
    // presented) from a completed one. The widget itself comes from open().
    SettingsSheetTest() { model->present(AppModel::Sheet::settings); }

    // A fresh sheet, as the root view makes one for each presentation.
    std::unique_ptr<learnapp::SettingsView> open()
    {
        auto sheet = std::make_unique<learnapp::SettingsView>(*model);
        sheet->show();
        settle();
        return sheet;
    }

    // Returns the raw text, not parsed numbers, so rounding on opening and unreadable input left
    // in the form can both be compared.
    static std::array<QString, 4> thresholds(const QWidget& sheet)
    {
        std::array<QString, 4> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = find<QLineEdit>(sheet, thresholdFields[i])->text();
        return texts;
    }

    static void type(const QWidget& sheet, const std::array<const char*, 4>& texts)
    {
        for (std::size_t i = 0; i < texts.size(); ++i)
            find<QLineEdit>(sheet, thresholdFields[i])->setText(QString::fromUtf8(texts[i]));
    }

    // Also checks that the two style buttons exclude each other, so every reading of the style
    // fails if both or neither are checked.
    static bool lettersChosen(const QWidget& sheet)
    {
        const bool letters = find<QAbstractButton>(sheet, "settings.style.letters")->isChecked();
        EXPECT_NE(letters, find<QAbstractButton>(sheet, "settings.style.percentage")->isChecked()) << "exactly one style";
        return letters;
    }

    static learnkit::GradeScale scale(double a, double b, double c, double d)
    {
        return {{{"A", a}, {"B", b}, {"C", c}, {"D", d}, {"E", 0}}};
    }
};

TEST_F(SettingsSheetTest, OpensWithTheControllersSettingsAndBoundariesAsWholeNumbers)
{
    {
        const auto sheet = open();
        EXPECT_EQ(sheet->size(), QSize(610, 720));
        EXPECT_EQ(thresholds(*sheet), (std::array<QString, 4>{"80", "70", "60", "50"}));
        EXPECT_FALSE(lettersChosen(*sheet));
        EXPECT_FALSE(find<QCheckBox>(*sheet, "settings.strict")->isChecked());
        EXPECT_EQ(find<QLineEdit>(*sheet, "settings.endpoint")->text(), "");
        EXPECT_FALSE(shown(*sheet, "settings.error"));
        EXPECT_EQ(find<QLineEdit>(*sheet, "settings.thresholdA")->placeholderText(), "分数");
        EXPECT_EQ(text(*sheet, "settings.thresholdLabelA"), "A ≥");
        EXPECT_EQ(text(*sheet, "settings.thresholdLabelD"), "D ≥");
        EXPECT_EQ(text(*sheet, "settings.style.letters"), "A–E 等级");
        // How the built-in password is replaced: the README's section and the file the program reads.
        EXPECT_EQ(text(*sheet, "settings.passwordChange"),
                  "如需更改，请本机管理员按 README 中“Administrator password”一节生成密码记录，以 root 身份安装为 "
                      + QString::fromStdString(std::string(learnkit::AdministratorPassword::systemRecordPath)) + "。");
    }

    // Saved through the controller after the first sheet is gone, so the fractions can only reach
    // the form by the next sheet's opening. D at 0.5 is accepted because it is still above E = 0.
    model->settings().save({"92.5", "72.6", "60.4", "0.5"}, GradeStyle::letters, true, "https://bank.example.org/question-bank");
    settle();
    const auto sheet = open();
    // Rounded as "%.0f" does: half to even.
    EXPECT_EQ(thresholds(*sheet), (std::array<QString, 4>{"92", "73", "60", "0"}));
    EXPECT_TRUE(lettersChosen(*sheet));
    EXPECT_TRUE(find<QCheckBox>(*sheet, "settings.strict")->isChecked());
    EXPECT_EQ(find<QLineEdit>(*sheet, "settings.endpoint")->text(), "https://bank.example.org/question-bank");
}

TEST_F(SettingsSheetTest, ARefusedSaveShowsTheControllersMessageAndKeepsTheForm)
{
    constexpr auto numbers = "请输入有效的等级分数。";
    constexpr auto order = "等级边界应满足 100 ≥ A > B > C > D > E = 0。";
    struct Case {
        std::array<const char*, 4> typed;
        const char* error;
    };
    // Reading the numbers comes before checking their order: 80/80/x/50 breaks both rules and gets
    // the number message. A leading space, as in " 60", already makes a field unreadable. The
    // order is strict, so A = B = 80 and D = 0 (equal to E) are refused, as are 101 and a D of 65
    // above a C of 60.
    for (const auto& c :
         {Case{{"", "70", "60", "50"}, numbers}, Case{{"80", "七十", "60", "50"}, numbers},
          Case{{"80", "70", " 60", "50"}, numbers}, Case{{"80", "80", "x", "50"}, numbers}, Case{{"80", "80", "60", "50"}, order},
          Case{{"80", "70", "60", "0"}, order}, Case{{"101", "70", "60", "50"}, order}, Case{{"80", "70", "60", "65"}, order}}) {
        // A new sheet for each case, so an error left by the previous one can't satisfy the check.
        // The refused saves leave the sheet presented, so it needn't be presented again.
        const auto sheet = open();
        type(*sheet, c.typed);
        // A valid change beside the bad boundaries: a refused save must apply nothing, so the
        // controller stays at percentage while the form keeps letters.
        find<QAbstractButton>(*sheet, "settings.style.letters")->click();
        click(*sheet, "settings.save");
        const auto where = testing::Message() << c.typed[0] << "/" << c.typed[1] << "/" << c.typed[2] << "/" << c.typed[3];
        EXPECT_TRUE(shown(*sheet, "settings.error")) << where;
        EXPECT_EQ(text(*sheet, "settings.error"), QString::fromUtf8(c.error)) << where;
        EXPECT_TRUE(model->presented(AppModel::Sheet::settings)) << where;
        EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale()) << where;
        EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::percentage) << where;
        EXPECT_EQ(thresholds(*sheet)[2], QString::fromUtf8(c.typed[2])) << where;
        EXPECT_TRUE(lettersChosen(*sheet)) << where;
    }
}

TEST_F(SettingsSheetTest, ASavedFormReachesTheControllerAndTheStoredDefaultsAndClosesTheSheet)
{
    const auto sheet = open();
    // The 75.5 must arrive unrounded: whole numbers are only how a sheet shows boundaries when it
    // opens, not how it saves them.
    type(*sheet, {"90", "75.5", "60", "45"});
    find<QAbstractButton>(*sheet, "settings.style.letters")->click();
    find<QCheckBox>(*sheet, "settings.strict")->setChecked(true);
    find<QLineEdit>(*sheet, "settings.endpoint")->setText(" https://bank.example.org/qb");

    click(*sheet, "settings.save");
    EXPECT_FALSE(model->presented(AppModel::Sheet::settings));
    EXPECT_EQ(model->settings().gradeScale(), scale(90, 75.5, 60, 45));
    EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::letters);
    EXPECT_TRUE(model->settings().strictMode());
    EXPECT_EQ(model->settings().bankEndpoint(), " https://bank.example.org/qb") << "as typed";
    // The stored value is checked apart from the controller's, because the two can differ: a sync
    // changes only the controller's address.
    EXPECT_EQ(bed.settings->text("endpoint"), " https://bank.example.org/qb");
    EXPECT_EQ(bed.settings->boolean("strictMode"), true);
}

TEST_F(SettingsSheetTest, CancelDiscardsTheFormAndTheNextSheetStartsFromTheController)
{
    {
        const auto sheet = open();
        type(*sheet, {"95", "85", "75", "65"});
        find<QAbstractButton>(*sheet, "settings.style.letters")->click();
        find<QCheckBox>(*sheet, "settings.strict")->setChecked(true);
        click(*sheet, "settings.cancel");
    }
    EXPECT_FALSE(model->presented(AppModel::Sheet::settings));
    EXPECT_EQ(model->settings().gradeStyle(), GradeStyle::percentage);
    EXPECT_EQ(model->settings().gradeScale(), learnapp::SettingsController::defaultGradeScale());
    EXPECT_FALSE(model->settings().strictMode());

    // Cancel ended the presentation, so it is begun again before the new sheet is built. That
    // sheet must show the controller's values, not the discarded 95/85/75/65.
    model->present(AppModel::Sheet::settings);
    const auto sheet = open();
    EXPECT_EQ(thresholds(*sheet), (std::array<QString, 4>{"80", "70", "60", "50"}));
    EXPECT_FALSE(lettersChosen(*sheet));
    EXPECT_FALSE(find<QCheckBox>(*sheet, "settings.strict")->isChecked());
}

TEST_F(SettingsSheetTest, TheSyncButtonNeedsAnAddressAndWaitsWhileBusy)
{
    const auto sheet = open();
    auto* endpoint = find<QLineEdit>(*sheet, "settings.endpoint");
    EXPECT_TRUE(endpoint->placeholderText().startsWith("https://"));
    EXPECT_TRUE(endpoint->placeholderText().endsWith("/question-bank"));
    EXPECT_EQ(text(*sheet, "settings.sync"), "通过 HTTPS 同步题库");
    EXPECT_FALSE(enabled(*sheet, "settings.sync")) << "empty address";
    EXPECT_TRUE(enabled(*sheet, "settings.exportSamples"));

    endpoint->setText("x");
    // One character is enough: the button asks only for some text, not for a usable address.
    EXPECT_TRUE(enabled(*sheet, "settings.sync"));

    // Held in an optional so that the test can destroy the server, and so end the fetch, before
    // the test itself ends.
    std::optional<testsupport::SilentServer> server(std::in_place);
    // This is the controller's address, not the form's "x". It is put back once the fetch is held,
    // and setBankEndpoint() also settles, so the sheet is redrawn as busy before it is read.
    const auto typed = model->settings().bankEndpoint();
    testsupport::holdBankFetch(*model, *server);
    setBankEndpoint(typed);
    EXPECT_EQ(text(*sheet, "settings.sync"), "正在同步…");
    EXPECT_FALSE(enabled(*sheet, "settings.sync"));
    EXPECT_FALSE(enabled(*sheet, "settings.exportSamples"));
    EXPECT_EQ(endpoint->text(), "x") << "the form survives a redraw";

    server.reset(); // the fetch fails
    // The sheet is settled only after the controller is idle, otherwise the label and buttons
    // could still be those of the busy state.
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }, 20000));
    settle();
    EXPECT_EQ(text(*sheet, "settings.sync"), "通过 HTTPS 同步题库");
    EXPECT_TRUE(enabled(*sheet, "settings.sync"));
}

TEST_F(SettingsSheetTest, SyncHandsTheTypedAddressToTheControllerButOnlyASaveStoresIt)
{
    // The stored and the controller's address start out equal, so a later difference comes from
    // the sync alone.
    bed.settings->setText("endpoint", "https://old.example.org/question-bank");
    setBankEndpoint("https://old.example.org/question-bank");
    const auto sheet = open();
    find<QLineEdit>(*sheet, "settings.endpoint")->setText("not a url");
    click(*sheet, "settings.sync");
    EXPECT_EQ(model->settings().bankEndpoint(), "not a url");
    EXPECT_TRUE(model->presented(AppModel::Sheet::settings));

    click(*sheet, "settings.cancel");
    // Cancel does not take back what the sync handed over: the controller keeps the typed address
    // for this run, while the stored one stays the old one.
    EXPECT_EQ(model->settings().bankEndpoint(), "not a url");
    EXPECT_EQ(bed.settings->text("endpoint"), "https://old.example.org/question-bank");
}

TEST_F(SettingsSheetTest, NeitherCancelNorSaveWhileALongOperationRuns)
{
    for (const auto& operation : longOperations()) {
        // Opened before the operation begins, so the buttons have to change on a sheet already
        // showing, both when the work starts and when it ends. Each operation is ended within its
        // turn, so the next one starts from an idle controller.
        const auto sheet = open();
        operation.begin();
        EXPECT_FALSE(enabled(*sheet, "settings.cancel")) << operation.name;
        EXPECT_FALSE(enabled(*sheet, "settings.save")) << operation.name;
        EXPECT_FALSE(learnapp::settingsDismissable(*model)) << operation.name;
        operation.end();
        EXPECT_TRUE(enabled(*sheet, "settings.cancel")) << operation.name;
        EXPECT_TRUE(enabled(*sheet, "settings.save")) << operation.name;
        EXPECT_TRUE(learnapp::settingsDismissable(*model)) << operation.name;
    }
}

TEST_F(SettingsSheetTest, TheStrictModeExplanationFollowsTheAssessmentEntitlement)
{
    constexpr auto missing = "Linux 不提供系统自动评估模式。关闭此开关可使用专注模式。";
    EXPECT_EQ(text(*open(), "settings.strictAvailability"), QString::fromUtf8(missing)) << "no lock controller yet";

    // Hides the fixture's own lock. The model outlives this local one, so it must be detached with
    // setLock(nullptr) before the test returns.
    FakeLockPort lock(&model->sessionGuard());
    // A lock controller that is present but not available gives the same explanation as none at
    // all.
    lock.available = false;
    model->setLock(&lock);
    {
        const auto sheet = open();
        EXPECT_EQ(text(*sheet, "settings.strictAvailability"), QString::fromUtf8(missing));
        // The switch still saves; a strict start is refused later with its own message.
        find<QCheckBox>(*sheet, "settings.strict")->setChecked(true);
        click(*sheet, "settings.save");
        EXPECT_TRUE(model->settings().strictMode());
    }

    lock.available = true;
    EXPECT_EQ(text(*open(), "settings.strictAvailability"), "本应用签名包含自动评估权限。正式模式仍须系统确认启动成功。");
    model->setLock(nullptr);
}

TEST_F(SettingsSheetTest, TheBankPartShowsTheSourceAndReturnsToTheCurriculum)
{
    const auto sheet = open();
    // The sheet is already open, so its source line has to follow a bank changed behind it.
    model->selection().useBank(learnkit::QuestionBank{}, "本地题库 · bank.json");
    settle();
    EXPECT_EQ(text(*sheet, "settings.source"), "本地题库 · bank.json");

    const auto bankFile = model->directory() / "bank.json";
    // Put there so that its removal can be seen: returning to the curriculum deletes the imported
    // bank's file as well as switching the selection.
    AppModelTestBed::writeFile(bankFile, "{}");
    click(*sheet, "settings.restoreCambridge");
    EXPECT_FALSE(std::filesystem::exists(bankFile));
    EXPECT_TRUE(model->selection().usingCambridge());
    EXPECT_EQ(text(*sheet, "settings.source"), QString::fromStdString(model->selection().source()));

    for (const char* action : {"settings.importBank", "settings.resetDemo", "settings.restoreCambridge"})
        EXPECT_TRUE(enabled(*sheet, action)) << action;
    for (const char* panel : {"settings.studentGoal", "settings.aiSettings", "settings.calibration"})
        EXPECT_TRUE(shown(*sheet, panel)) << panel;
}

TEST_F(SettingsSheetTest, TheBankButtonsActThroughTheController)
{
    const auto sheet = open();
    click(*sheet, "settings.importBank"); // the chooser is cancelled: nothing changes
    click(*sheet, "settings.exportSamples");
    // Exactly one question and one suggested name show that each button reached the file dialogs
    // once. Neither the cancelled import nor the export leaves a message.
    EXPECT_EQ(bed.files->openQuestions, 1);
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-practice-samples.json"});
    EXPECT_EQ(model->message(), std::nullopt);

    click(*sheet, "settings.resetDemo");
    EXPECT_FALSE(model->selection().usingCambridge());
    EXPECT_EQ(text(*sheet, "settings.source"), "内置演示题库");
}

} // namespace
