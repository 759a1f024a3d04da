/*
 * Opens the learning reports sheet on the students and reports controllers and checks which report
 * it shows, when a new one is made and how often it redraws. A report asked for is made on a later
 * turn of the event loop and stored in the records, so the tests settle first and then compare the
 * number of stored snapshots. Tests that need older reports store them before the sheet is opened,
 * since what is stored decides what the sheet starts with. Redraws are counted by the sheet's own
 * VisibleRefresh object.
 */
#include "learnapp/screens/reports/learning_reports_view.hpp"

#include "../screen_fixture.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QComboBox>
#include <QDateEdit>
#include <QLocale>

namespace {

using namespace testsupport;
using learnkit::ReportPeriod;

// Holds no sheet as a member: a test first prepares the records and then calls open(), because
// opening may itself store a report.
class LearningReportsViewTest : public ScreenTest {
protected:
    // Returns after settling, so the report made on opening is already stored. The caller owns the
    // sheet, which is destroyed before the fixture's model.
    std::unique_ptr<learnapp::LearningReportsView> open()
    {
        auto sheet = std::make_unique<learnapp::LearningReportsView>(model->students(), model->reports());
        sheet->show();
        settle();
        return sheet;
    }

    // Makes a report through the controller without the sheet, with the test clock as both the
    // date and the present moment. The result is a copy, so its id stays usable when the stored
    // one is edited.
    learnkit::StudyReport stored(ReportPeriod period)
    {
        auto report = model->reports().report(period, bed.clock->date, std::nullopt, bed.clock->date);
        settle();
        return report;
    }

    // Counts the stored snapshots; a rise between two calls shows that a report was made.
    std::size_t reports() const { return model->store().reportSnapshots.size(); }
};

TEST_F(LearningReportsViewTest, OpeningWithoutAReportShowsAndStoresTodaysDailyReport)
{
    const auto sheet = open();
    ASSERT_EQ(reports(), 1u);
    // Refers into the stored list, so it is read before anything can add another report and move
    // the elements.
    const auto& report = model->store().reportSnapshots.front();
    EXPECT_EQ(report.period, ReportPeriod::day);
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("日报 · "));
    EXPECT_EQ(text(*sheet, "reports.targetsHeading"), "每日小目标 · 0 / 6 科达标");
    EXPECT_EQ(text(*sheet, "reports.time"), "时间：有效答题 0 分钟 · 查看反馈 0 分钟 · 等待 0 分钟 · 暂停 0 分钟");
    EXPECT_EQ(find<QComboBox>(*sheet, "reports.version")->currentText(), "v1");
    EXPECT_TRUE(text(*sheet, "reports.title").endsWith(" · 学习日历与报告"));
    // Without AI the advice cannot be asked for.
    EXPECT_FALSE(enabled(*sheet, "reports.explain"));
    EXPECT_FALSE(shown(*sheet, "reports.cancelExplanation"));
}

TEST_F(LearningReportsViewTest, OpeningAtAStoredReportShowsItWithoutMakingAnother)
{
    auto old = stored(ReportPeriod::week);
    // Edits the stored snapshot itself. Without per-course progress the sheet falls back to the
    // old wording, which quotes the target of 45.
    model->records().change([&](learnapp::RecordsEdit& s) {
        auto& report = s.reportSnapshots.back();
        report.dailyCourseProgress = std::nullopt; // made before per-course targets
        report.dailyTarget = 45;
    });
    model->reports().openReports(old.id);
    const auto sheet = open();
    // Still the one made above: a sheet opened at a stored report adds no daily report.
    EXPECT_EQ(reports(), 1u);
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("周报 · "));
    EXPECT_EQ(text(*sheet, "reports.legacyTarget"), "历史版本：当时为六科合计每日 45 道的目标，保留原统计口径。");
    // The period buttons follow the report that was opened, not the daily default.
    EXPECT_TRUE(find<QAbstractButton>(*sheet, "reports.week")->isChecked());
}

TEST_F(LearningReportsViewTest, AReportOfAnotherStudentIsNotOpened)
{
    // A monthly report, so its header could not be mistaken for the daily one expected at the end.
    auto report = stored(ReportPeriod::month);
    report.id = learnkit::Uuid::random();
    report.studentID = learnkit::Uuid::random();
    model->records().change([&](learnapp::RecordsEdit& s) { s.reportSnapshots.push_back(report); });
    model->reports().openReports(report.id); // refused: stays as it was
    const auto sheet = open();
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("日报 · "));
}

TEST_F(LearningReportsViewTest, TheEndDateCountsOnlyForARange)
{
    const auto sheet = open();
    auto* end = find<QDateEdit>(*sheet, "reports.end");
    EXPECT_FALSE(shown(*sheet, "reports.end"));
    // The field is hidden but still accepts a date. The change must not make a report while the
    // period is a single day.
    end->setDate(end->date().addDays(3));
    settle();
    EXPECT_EQ(reports(), 1u);

    click(*sheet, "reports.custom");
    EXPECT_TRUE(shown(*sheet, "reports.end"));
    EXPECT_EQ(text(*sheet, "reports.startLabel"), "开始日期");
    // Choosing the range makes the second report, and from then on a new end date makes another.
    EXPECT_EQ(reports(), 2u);
    end->setDate(end->date().addDays(1));
    settle();
    EXPECT_EQ(reports(), 3u);
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("日期范围 · "));
}

TEST_F(LearningReportsViewTest, AChosenStoredReportStaysUntilTheNextUpdate)
{
    const auto week = stored(ReportPeriod::week);
    const auto sheet = open();
    auto* picker = find<QComboBox>(*sheet, "reports.stored");
    const int index = picker->findData(QString::fromStdString(week.id.string()));
    // findData() gives -1 when nothing matches, and entry 0 is not a stored report.
    ASSERT_GE(index, 1);
    EXPECT_TRUE(picker->itemText(index).startsWith("周报 · "));
    EXPECT_TRUE(picker->itemText(index).endsWith(" · v1"));
    picker->setCurrentIndex(index);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it.
    Q_EMIT picker->activated(index);
    settle();
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("周报 · "));
    click(*sheet, "reports.refresh");
    // Choosing a stored report did not change the period asked for, so the update returns to the
    // daily report.
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("日报 · "));

    click(*sheet, "reports.close");
    EXPECT_FALSE(model->reports().reportsVisible());
}

// A report asked for is made on a later turn: a stored report chosen before then stands, and the
// report asked for is not made.
TEST_F(LearningReportsViewTest, AReportChosenBeforeTheOneAskedForIsMadeStands)
{
    const auto week = stored(ReportPeriod::week);
    const auto sheet = open();
    const auto before = reports();
    auto* picker = find<QComboBox>(*sheet, "reports.stored");
    const int index = picker->findData(QString::fromStdString(week.id.string()));
    ASSERT_GE(index, 1);
    // Clicked directly, with no settle() before the choice below, so the monthly report is still
    // waiting when the stored one is picked.
    find<QAbstractButton>(*sheet, "reports.month")->click();
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
    settle();
    EXPECT_TRUE(text(*sheet, "reports.header").startsWith("周报 · "));
    // An equal count shows that the monthly report was dropped, not made and then hidden.
    EXPECT_EQ(reports(), before);
}

TEST_F(LearningReportsViewTest, AChangeOfTheRecordsRedrawsTheSheetOnceThoughBothControllersAnnounceIt)
{
    const auto sheet = open();
    const auto* drawing = sheet->findChild<learnapp::VisibleRefresh*>("reports.drawing");
    ASSERT_NE(drawing, nullptr);
    const int before = drawing->redraws();
    model->records().change([&](learnapp::RecordsEdit& s) {
        // An audit event changes the records without touching anything the sheet's report is
        // computed from.
        s.auditEvents.emplace_back(std::nullopt, learnkit::AuditKind::focusLost, "切走", bed.clock->date);
    });
    settle();
    EXPECT_EQ(drawing->redraws(), before + 1);
    EXPECT_EQ(reports(), 1u); // nothing a report rests on changed: not made again
}

// The sheet draws once when it opens, though the report it stores is announced after; then only
// for what it shows: not for a change elsewhere in the controller.
TEST_F(LearningReportsViewTest, TheSheetDrawsAgainOnlyForWhatItShows)
{
    const auto sheet = open();
    const auto* drawing = sheet->findChild<learnapp::VisibleRefresh*>("reports.drawing");
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->redraws(), 1) << "opened";
    // Names one change, how to make it and how many redraws it may cause.
    struct Case {
        const char* change;
        std::function<void()> make;
        int draws;
    };
    // The order matters: the second case dismisses the message that the first one shows.
    const Case cases[] = {
        {"a message shown", [&] { model->showMessage("x"); }, 0},
        {"the message dismissed", [&] { model->dismissMessage(); }, 0},
        {"the grade style", [&] { saveGradeStyle(learnkit::GradeStyle::letters); }, 1},
        {"the AI switched on",
         [&] {
             // With the AI on, the advice can be asked for, which the sheet has to reflect.
             auto ai = model->aiConfiguration();
             ai.enabled = true;
             model->ai().useConfiguration(ai);
         },
         1},
    };
    for (const auto& c : cases) {
        const int before = drawing->redraws();
        // The count is taken just before, so each case is measured apart from the redraws of
        // earlier ones.
        c.make();
        settle();
        EXPECT_EQ(drawing->redraws() - before, c.draws) << c.change;
    }
}

// Under a C or English locale the dates are Chinese all the same, and the saved reports are
// listed whole.
TEST_F(LearningReportsViewTest, DatesAreChineseAndSavedReportsAreListedWholeWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default. That default belongs to the
    // whole process, so it is put back at the end for later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    stored(ReportPeriod::month);
    stored(ReportPeriod::week);
    const auto sheet = open();
    for (const char* name : {"reports.start", "reports.end"}) {
        const auto* edit = find<QDateEdit>(*sheet, name);
        EXPECT_TRUE(edit->text().contains(QStringLiteral("年"))) << name << ": " << edit->text().toStdString();
    }
    auto* saved = find<QComboBox>(*sheet, "reports.stored");
    // Entry 0 is not a saved report, so the month and the week stored above need at least three
    // entries.
    ASSERT_GE(saved->count(), 3);
    const int textRoom = saved->width() - 48; // less the arrow and the padding
    for (int i = 1; i < saved->count(); ++i) {
        EXPECT_TRUE(saved->itemText(i).contains(QStringLiteral("年"))) << saved->itemText(i).toStdString();
        // Measured in the box's own font: a wider text would not fit in the closed box.
        EXPECT_LE(saved->fontMetrics().horizontalAdvance(saved->itemText(i)), textRoom) << saved->itemText(i).toStdString();
    }
    QLocale::setDefault(previous);
}

} // namespace
