/*
 * Shows a student's learning calendar together with one study report, which is either newly made
 * or picked from the stored versions. Making and drawing are separate steps: refresh asks for a
 * report, make gets it from the reports controller and remembers its id, and redraw rebuilds the
 * sheet from the store by that id. Choosing a stored report skips the making and goes straight to
 * drawing. Changes in the controllers lead to a new drawing only if the basis of the last one
 * differs, and to a new report only if the student's latest grading date moved while no saved
 * version is being viewed.
 */
#include "learnapp/screens/reports/learning_reports_view.hpp"

#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/interface_locale.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/dashboard/metric_card.hpp"
#include "learnapp/screens/learning/learning_calendar_view.hpp"
#include "learnapp/screens/learning/practice_recommendations_view.hpp"
#include "learnapp/screens/learning/student_day.hpp"
#include "learnapp/screens/learning/study_date_text.hpp"
#include "learnkit/insights/report_history.hpp"
#include "learnkit/insights/student_records.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace learnapp {

using namespace learnkit;

namespace {

// Passes the length along with the pointer, so the conversion does not depend on a terminating
// null.
QString raw(ReportPeriod period)
{
    const auto text = rawValue(period);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Whole minutes, the fraction cut off.
qint64 minutes(double seconds) { return static_cast<qint64>(seconds / 60); }

// Halves go away from zero: 72.5 reads "73".
QString rounded(double value) { return QString::number(static_cast<qint64>(std::round(value))); }

QLabel* caption(QVBoxLayout& column, const char* name, const QString& text, const QColor& colour = palette::muted())
{
    return style::addText(column, name, style::caption(), colour, text);
}

} // namespace

// Sets the starting state, opens a stored report if the controller names one, then builds the
// widgets and connects them. Both controllers are kept as references and must outlive the sheet.
// The report itself is neither made nor drawn here; the two VisibleRefresh objects do that later.
LearningReportsView::LearningReportsView(StudentsController& students, ReportsController& reports, QWidget* parent)
    : Card(palette::panel(), 12, parent), students_(students), reports_(reports), date_(students.now()), endDate_(students.now()),
      title_(style::label("reports.title", style::title2())),
      periods_(new SegmentedPicker("reports.period", QStringLiteral("报告"),
                                   {{"reports.day", QStringLiteral("日报")},
                                    {"reports.week", QStringLiteral("周报")},
                                    {"reports.month", QStringLiteral("月报")},
                                    {"reports.custom", QStringLiteral("日期范围")}})),
      startLabel_(style::label("reports.startLabel", style::font(13))), start_(new QDateEdit),
      endLabel_(style::label("reports.endLabel", style::font(13))), end_(new QDateEdit),
      zone_(style::label("reports.zone", style::caption(), palette::muted())), stored_(new QComboBox),
      calendar_(new LearningCalendarView([this](Date day) { setDate(day); })), reportArea_(nullptr),
      errorLine_(style::label("reports.error", style::font(13), palette::orange(), true))
{
    setObjectName("reports");
    drawing_ = new VisibleRefresh(*this, "reports.drawing", [this] { redraw(); });
    drawing_->drawAfterShowing();
    // Making a report over a long history takes a turn of its own, after the one that opened the
    // sheet or took the click, and drawing it waits for the next when that turn ran long. Made after
    // the drawing so that its filter sees the sheet's showing first: the report is made before it is
    // drawn.
    making_ = new VisibleRefresh(*this, "reports.making", [this] { make(); });
    making_->drawAfterShowing();
    setFixedSize(850, 760);
    setOutline(palette::faded(Qt::white, 0.1));
    // The starting point for studentRecordsChanged, which takes a different date as a sign that
    // the report needs making again.
    lastGrading_ = students_.latestStudentGradingDate();

    // A stored report of this student named by the controller opens as it is.
    if (const auto& id = reports_.reportToOpenID())
        if (const auto* found = LearningReports::find(students_.store().reportSnapshots, *id, students_.student().id)) {
            date_ = found->start;
            // A report's end lies just past its last day, so one step back falls inside it: a
            // report that ends at the start of 8 May puts 7 May in the end field.
            endDate_ = found->end - 1;
            period_ = found->period;
            reportID_ = found->id;
            // Keeps later gradings from replacing the opened version with a new one; see
            // studentRecordsChanged.
            viewingSavedVersion_ = true;
        }

    auto* close = style::button("reports.close", style::ButtonStyle::bordered);
    close->setText(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, [this] { reports_.closeReports(); });

    // The picker's index is used directly as an index into allReportPeriods, here and in the click
    // handler, so the segments in the constructor's list must stand in the same order as that
    // array.
    periods_->setCurrent(
        static_cast<int>(std::find(allReportPeriods.begin(), allReportPeriods.end(), period_) - allReportPeriods.begin()));
    for (auto* segment : periods_->findChildren<QAbstractButton*>())
        connect(segment, &QAbstractButton::clicked, this, [this] {
            period_ = allReportPeriods[static_cast<std::size_t>(periods_->current())];
            refresh();
        });
    auto* update = style::button("reports.refresh", style::ButtonStyle::bordered);
    update->setText(QStringLiteral("更新报告"));
    connect(update, &QPushButton::clicked, this, &LearningReportsView::refresh);

    start_->setObjectName("reports.start");
    end_->setObjectName("reports.end");
    endLabel_->setText(QStringLiteral("结束日期"));
    for (auto* edit : {start_, end_}) {
        edit->setLocale(interfaceLocale());
        edit->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        edit->setCalendarPopup(true);
    }
    // The picked day is turned into a moment by the student's calendar, not the computer's, so the
    // day means the same wherever the sheet is opened. Programmatic changes emit this signal too,
    // which is why redraw blocks it.
    connect(start_, &QDateEdit::dateChanged, this,
            [this](QDate day) { setDate(startOfStudentDay(day, students_.student().calendar())); });
    connect(end_, &QDateEdit::dateChanged, this, [this](QDate day) {
        endDate_ = startOfStudentDay(day, students_.student().calendar());
        // The end date counts for a custom range alone; with another period no new report is asked
        // for and the sheet is just drawn again.
        if (period_ == ReportPeriod::custom)
            refresh();
        else
            drawing_->drawNow();
    });

    stored_->setObjectName("reports.stored");
    // Its entries are shown whole, not cut at the width of the first.
    stored_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    stored_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Unlike currentIndexChanged, activated is sent for the user's choice and not for
    // setCurrentIndex, so redraw can refill the list without choosing a report.
    connect(stored_, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { choose(Uuid::parse(stored_->itemData(index).toString().toStdString())); });

    auto* body = new QWidget;
    auto* bodyColumn = style::column(body, 20);
    bodyColumn->addWidget(calendar_);
    // The report gets a widget and layout of its own because redraw empties that layout each time.
    // The calendar above and the error line below lie outside it and are kept.
    auto* reportWidget = new QWidget;
    reportArea_ = style::column(reportWidget, 20);
    bodyColumn->addWidget(reportWidget);
    bodyColumn->addWidget(errorLine_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);
    column->addLayout(style::endsRow(title_, close));
    column->addWidget(style::row({periods_, update}, 10));
    column->addWidget(style::row({startLabel_, start_, endLabel_, end_, zone_, nullptr}, 10));
    auto* storedLabel = style::label("reports.storedLabel", style::font(13));
    storedLabel->setText(QStringLiteral("已保存报告"));
    column->addWidget(style::row({storedLabel, stored_}, 10));
    column->addWidget(style::scrollArea("reports.scroll", body), 1);

    connect(&students_, &StudentsController::changed, this, &LearningReportsView::studentRecordsChanged);
    // One change reaches the sheet through both controllers (a report it makes, once more): drawn
    // once for them all.
    connect(&reports_, &ReportsController::changed, this, [this] {
        if (drawnOn_ != basis()) drawing_->markStale();
    });
    // With a stored report already open, the first run of make finds nothing wanted and returns,
    // so opening it creates no new version.
    reportWanted_ = !reportID_;
}

// Looks the report up by id each time instead of keeping a pointer, since the store's list can
// change between drawings. The result points into that list: use it at once and do not hold it
// across a change. It is null when no report is chosen or the id is no longer stored.
const StudyReport* LearningReportsView::report() const
{
    if (!reportID_) return nullptr;
    const auto& stored = students_.store().reportSnapshots;
    const auto found = std::find_if(stored.begin(), stored.end(), [&](const StudyReport& r) { return r.id == *reportID_; });
    return found == stored.end() ? nullptr : &*found;
}

// Just records the wish and returns; the report is made when making_ runs. Several calls before
// then, such as a new period followed by a new date, end in one report with the latest values.
void LearningReportsView::refresh()
{
    reportWanted_ = true;
    making_->markStale();
}

void LearningReportsView::make()
{
    // Clears the request before the work starts, so a run that nobody asked for makes nothing. A
    // failed attempt is not repeated either until refresh is called again.
    if (!std::exchange(reportWanted_, false)) return;
    try {
        const auto made = reports_.report(period_, date_, endDate_, students_.now());
        reportID_ = made.id;
        viewingSavedVersion_ = false;
        error_.clear();
    } catch (const std::exception& e) {
        // reportID_ and viewingSavedVersion_ keep their values after a failure, so the report
        // shown before stays on the sheet with the message below it.
        error_ = QString::fromUtf8(e.what());
    }
    // Needed after success and failure alike: one has a new report to show, the other a message.
    drawing_->markStale();
}

void LearningReportsView::choose(const std::optional<Uuid>& id)
{
    reportWanted_ = false; // the choice comes after any update asked for before it
    reportID_ = id;
    // From here on a new grading redraws the sheet but does not replace the chosen version. A
    // successful make ends this state.
    viewingSavedVersion_ = true;
    drawing_->drawNow();
}

// Shared by the calendar and the start field. The date is the start of a custom range and, for the
// other periods, the day whose report is wanted.
void LearningReportsView::setDate(Date date)
{
    date_ = date;
    refresh();
}

// Collects what redraw takes from the controllers and what can change without the sheet's doing.
// Two equal values mean another drawing would show the same, so it is skipped. If redraw or
// drawReport comes to depend on something further from the controllers, it belongs in here as
// well, or its changes will not appear.
LearningReportsView::Basis LearningReportsView::basis() const
{
    return {students_.store().changes.mark(), students_.gradeStyle(), students_.gradeScale(), students_.aiEnabled(),
            reports_.explainingReportID()};
}

void LearningReportsView::studentRecordsChanged()
{
    // Both controllers can announce the same change; if the sheet was already drawn on this state,
    // nothing is left to do.
    if (drawnOn_ == basis()) return;
    const auto grading = students_.latestStudentGradingDate();
    if (grading != lastGrading_) {
        lastGrading_ = grading;
        // A new grading changes the figures, so a current report is made again. A saved version
        // stays as it was and falls through to a plain redraw, which still brings the calendar and
        // the lists up to date.
        if (!viewingSavedVersion_) {
            refresh();
            // No drawing is requested here, because make marks it stale once the report is there.
            return;
        }
    }
    drawing_->markStale();
}

void LearningReportsView::redraw()
{
    // Taken before anything is drawn, so that later change signals are compared with the state
    // this drawing started from.
    drawnOn_ = basis();
    const auto student = students_.student();
    const auto calendar = student.calendar();
    title_->setText(QString::fromStdString(student.name) + QStringLiteral(" · 学习日历与报告"));
    const bool custom = period_ == ReportPeriod::custom;
    startLabel_->setText(custom ? QStringLiteral("开始日期") : QStringLiteral("查看日期"));
    {
        // Setting the dates would otherwise emit dateChanged, whose handlers ask for a new report,
        // which would lead to another redraw. The blockers end with this scope, so the user's own
        // edits still get through.
        const QSignalBlocker blockStart(start_);
        const QSignalBlocker blockEnd(end_);
        start_->setDate(studentDay(date_, calendar));
        end_->setDate(studentDay(endDate_, calendar));
    }
    // The end field has a meaning for a custom range only; for the other periods the start field
    // alone names the day, under its other label.
    endLabel_->setVisible(custom);
    end_->setVisible(custom);
    zone_->setText(QString::fromStdString(student.timeZoneID));

    stored_->clear();
    // The first entry stands for no choice and carries no id. It stays current if none of the
    // reports below matches reportID_.
    stored_->addItem(QStringLiteral("选择历史报告"), QString());
    for (const auto* r : LearningReports::ofStudent(students_.store().reportSnapshots, student.id)) {
        stored_->addItem(
            QStringLiteral("%1 · %2 · v%3").arg(raw(r->period), studyDateText(r->start, r->timeZoneID)).arg(r->version),
            QString::fromStdString(r->id.string()));
        // The entry just added is the last one, hence count() - 1. An empty reportID_ equals no
        // id, so nothing is selected then.
        if (r->id == reportID_) stored_->setCurrentIndex(stored_->count() - 1);
    }
    if (!reportID_) stored_->setCurrentIndex(0);

    calendar_->display(date_, calendar, students_.studentAttempts());
    clearLayout(*reportArea_);
    // Without a report the area simply stays empty, as it does before the first one has been made.
    if (const auto* shown = report()) drawReport(*shown);
    errorLine_->setText(error_);
    errorLine_->setVisible(!error_.isEmpty());
}

// Adds the report's sections from top to bottom to reportArea_, which redraw has just emptied. The
// figures come from the stored version; the controllers supply the score text, the list of
// versions and the state of the AI buttons.
void LearningReportsView::drawReport(const StudyReport& report)
{
    auto& area = *reportArea_;
    // The end is moved back one step here too, so the heading names the last day included and not
    // the day after.
    auto* header = style::heading("reports.header", QStringLiteral("%1 · %2 – %3")
                                                        .arg(raw(report.period), studyDateText(report.start, report.timeZoneID),
                                                             studyDateText(report.end - 1, report.timeZoneID)));
    auto* versions = new QComboBox;
    versions->setObjectName("reports.version");
    versions->setFixedWidth(110);
    for (const auto* v : LearningReports::versions(students_.store().reportSnapshots, report)) {
        versions->addItem(QStringLiteral("v%1").arg(v->version), QString::fromStdString(v->id.string()));
        if (v->id == report.id) versions->setCurrentIndex(versions->count() - 1);
    }
    // Goes through choose like the list of stored reports, so a version picked here also counts as
    // a saved one.
    connect(versions, qOverload<int>(&QComboBox::activated), this,
            [this, versions](int index) { choose(Uuid::parse(versions->itemData(index).toString().toStdString())); });
    area.addWidget(style::row({header, nullptr, versions}));

    area.addWidget(style::row(
        {new MetricCard(QStringLiteral("独立作答"), QString::number(report.independentCount()), QStringLiteral("题"),
                        QStringLiteral("checkmark.circle")),
         new MetricCard(QStringLiteral("已批改 / 待批改"), QStringLiteral("%1 / %2").arg(report.graded).arg(report.pending),
                        QStringLiteral("题"), QStringLiteral("pencil")),
         new MetricCard(QStringLiteral("学习日"), QString::number(report.learningDays), QStringLiteral("天"),
                        QStringLiteral("calendar"))},
        12));
    caption(area, "reports.counts",
            QStringLiteral("订正 %1 次 · 作废 %2 题 · 每周目标 %3 个学习日。")
                .arg(report.corrections)
                .arg(report.voided)
                .arg(report.weeklyDays));

    // Reports without progress per course carry a single daily target for all courses together.
    // They are shown by that older measure in the else branch and not converted.
    if (report.dailyCourseProgress) {
        const auto& rows = *report.dailyCourseProgress;
        const bool day = report.period == ReportPeriod::day;
        // Counts the courses that reached their target, for the heading of a daily report: four
        // complete rows read "4 / 6". The 6 is part of the text and does not follow rows.size().
        const auto met = std::count_if(rows.begin(), rows.end(), [](const DailyCourseProgress& p) { return p.isComplete(); });
        area.addWidget(style::heading("reports.targetsHeading", day ? QStringLiteral("每日小目标 · %1 / 6 科达标").arg(met)
                                                                    : QStringLiteral("各科每日目标与达标天数")));
        // A daily report sets the day's count against the target. Longer periods show the target
        // per day, the total for the period and the number of days on which the target was met,
        // since a total alone could hide missed days.
        for (const auto& row : rows) {
            const auto title = QString::fromStdString(row.title());
            caption(area, "reports.target",
                    day ? QStringLiteral("%1：%2 / %3 道 · %4")
                              .arg(title)
                              .arg(row.independentCount)
                              .arg(row.target)
                              .arg(row.isComplete() ? QStringLiteral("已达标") : QStringLiteral("未达标"))
                        : QStringLiteral("%1：每天 %2 道 · 本期 %3 道独立新题 · 达标 %4 天")
                              .arg(title)
                              .arg(row.target)
                              .arg(row.independentCount)
                              .arg(row.completedDays));
        }
        caption(
            area, "reports.targetsNote",
            QStringLiteral("按本科每天的新题独立作答数判断，不把不同科目或不同日期的题数相互抵扣；目标保留生成此版本时的设置。"));
    } else {
        caption(area, "reports.legacyTarget",
                QStringLiteral("历史版本：当时为六科合计每日 %1 道的目标，保留原统计口径。").arg(report.dailyTarget));
    }

    auto* encouragement = new Card(palette::faded(palette::accent(), 0.08), 12);
    auto* encouragementText = style::label("reports.encouragement", style::font(13), Qt::white, true);
    encouragementText->setText(QString::fromStdString(report.encouragement));
    auto* encouragementColumn = style::column(encouragement, 0);
    encouragementColumn->setContentsMargins(16, 16, 16, 16);
    encouragementColumn->addWidget(encouragementText);
    area.addWidget(encouragement);

    // The four times are cut to whole minutes separately, so they can add up to less than the real
    // total: 90 seconds of answering and 90 of feedback read 1 and 1, not 3.
    caption(area, "reports.time",
            QStringLiteral("时间：有效答题 %1 分钟 · 查看反馈 %2 分钟 · 等待 %3 分钟 · 暂停 %4 分钟")
                .arg(minutes(report.answerSeconds))
                .arg(minutes(report.reviewSeconds))
                .arg(minutes(report.waitingSeconds))
                .arg(minutes(report.pauseSeconds)));
    if (report.unmeasuredSessions >= 1)
        caption(area, "reports.unmeasured",
                QStringLiteral("%1 次历史会话未记录分段时间，不推算补填。").arg(report.unmeasuredSessions), palette::orange());

    for (const auto& summary : report.courses) {
        auto* card = new Card(palette::canvas(), 12);
        card->setObjectName("reports.course");
        auto* column = style::column(card, 7);
        column->setContentsMargins(16, 16, 16, 16);
        auto* title = style::heading("reports.courseTitle", QString::fromStdString(summary.insight.title));
        auto* score = style::label("reports.courseScore", style::font(13), palette::accent());
        score->setText(QString::fromStdString(students_.courseScoreText(summary.insight)));
        column->addWidget(style::row({title, nullptr, score}));
        caption(*column, "reports.courseCounts",
                QStringLiteral("本期 %1 次有效作答 · 已批改 %2 · 待批改 %3 · 新增已测考点 %4")
                    .arg(summary.submitted)
                    .arg(summary.graded)
                    .arg(summary.pending)
                    .arg(summary.newCoverage));
        // A course without progress data yields an empty list and so no lines; the temporary
        // vector lives until the loop ends. The colour compares the unrounded scores, and an equal
        // score takes orange: 72.1 to 72.4 reads "72 → 72" but still in the accent colour.
        for (const auto& point : summary.progress.value_or(std::vector<PointProgress>{}))
            caption(*column, "reports.pointProgress",
                    QStringLiteral("%1：%2 → %3 / 100（同考点独立复测）")
                        .arg(QString::fromStdString(point.title), rounded(point.before), rounded(point.after)),
                    point.before < point.after ? palette::accent() : palette::orange());
        // Cumulative up to the report date, unlike the counts above, which cover just the period:
        // tested points against the number the course goal asks for.
        caption(*column, "reports.courseCoverage",
                QStringLiteral("截至报告日期的累计覆盖 %1 / %2 · %3")
                    .arg(summary.insight.points.size())
                    .arg(targetCount(summary.insight.goal))
                    .arg(summary.insight.sufficient() ? QStringLiteral("范围已达到初步评级要求")
                                                      : QStringLiteral("画像建立中 · 已测范围得分")));
        area.addWidget(card);
    }

    auto* recommendations = new PracticeRecommendationsView(students_);
    // Shows the recommendations stored with this version, so an older report keeps the advice it
    // was made with.
    recommendations->display(report.recommendations);
    area.addWidget(recommendations);

    if (report.aiExplanation) {
        area.addWidget(style::heading("reports.aiHeading", QStringLiteral("远程 AI 学习建议")));
        auto* advice = style::addText(area, "reports.aiExplanation", style::callout(), Qt::white,
                                      QString::fromStdString(*report.aiExplanation));
        advice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto* exportButton = style::button("reports.export", style::ButtonStyle::bordered);
    exportButton->setText(QStringLiteral("导出这个版本"));
    // Captures a copy of the report, because the reference points into the store, whose list may
    // have changed by the time of the click. The explain button below needs just the id.
    connect(exportButton, &QPushButton::clicked, this, [this, report] { reports_.exportReport(report); });
    // Holds the id of the report being explained, if there is one. While it is set, cancel is
    // visible and explain is disabled, even if another report is shown; the text for work in
    // progress appears only on the report concerned. The id is part of basis, so its start and end
    // redraw these buttons.
    const auto& explaining = reports_.explainingReportID();
    auto* cancel = style::button("reports.cancelExplanation", style::ButtonStyle::bordered);
    cancel->setText(QStringLiteral("取消生成建议"));
    cancel->setVisible(explaining.has_value());
    connect(cancel, &QPushButton::clicked, this, [this] { reports_.cancelExplanation(); });
    auto* explain = style::button("reports.explain", style::ButtonStyle::bordered);
    explain->setText(explaining == report.id ? QStringLiteral("生成建议中…") : QStringLiteral("生成远程 AI 学习建议"));
    explain->setEnabled(students_.aiEnabled() && !explaining);
    connect(explain, &QPushButton::clicked, this, [this, id = report.id] { reports_.explainReport(id); });
    area.addWidget(style::row({exportButton, nullptr, cancel, explain}, 10));
    caption(area, "reports.footnote",
            QStringLiteral("按提交日期统计。晚到批改或改分会形成新版本，旧版本保留；分数由本地规则计算，AI 只补充学习建议。"));
}

} // namespace learnapp
