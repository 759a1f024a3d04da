/*
 * Lays out the calibration controls and keeps them in step with the controllers. The buttons just
 * pass the request on and hold no state of their own; what the user sees afterwards comes from
 * refresh(), which runs on changes of the AI controller, the session or the records and works out
 * captions, visibility and enabled states afresh from them. A new condition for a button therefore
 * belongs in refresh(), and its source has to be among the followed signals.
 */
#include "learnapp/screens/ai/calibration_settings_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/common/whole_number.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QPushButton* action(const char* objectName, const QString& text)
{
    auto* button = style::button(objectName, style::ButtonStyle::bordered);
    button->setText(text);
    return button;
}

// Sums up one report in a line. The pass rate is a fraction shown as a percentage and the error
// has two decimals: 20 outcomes, a rate of 0.85 and an error of 1.234 read as 20, 85% and 1.23.
// The error is optional, and words stand in its place when there is none.
QString reportLine(const learnkit::CalibrationReport& report)
{
    const auto error = report.meanAbsoluteError();
    // Each arg() fills the lowest numbered place still open, so the calls have to stay in the
    // order of %1 to %4.
    return QStringLiteral("%1 · %2 样本 · 容差内且无需复核 %3% · 平均绝对误差 %4 分")
        .arg(QString::fromStdString(report.model))
        .arg(report.outcomes.size())
        .arg(wholeNumber(report.passRate() * 100))
        .arg(error ? QString::number(*error, 'f', 2) : QStringLiteral("未取得评分"));
}

} // namespace

CalibrationSettingsView::CalibrationSettingsView(AIController& ai, PaperPreparationController& papers,
                                                 const RecordsController& records, const SessionLifecycle& session,
                                                 QWidget* parent)
    : QWidget(parent), ai_(ai), papers_(papers), records_(records), session_(session),
      importPaper_(action("calibration.importPaper", QStringLiteral("导入完整模拟卷 JSON"))),
      exportTemplate_(action("calibration.exportTemplate", QStringLiteral("导出校准样本模板"))),
      importCases_(action("calibration.importCases", QStringLiteral("导入人工校准样本"))),
      stop_(action("calibration.stop", QStringLiteral("停止校准"))),
      run_(style::button("calibration.run", style::ButtonStyle::prominent)),
      report_(style::label("calibration.report", style::caption(), palette::accent(), true))
{
    setObjectName("settings.calibration");
    connect(importPaper_, &QPushButton::clicked, this, [this] { papers_.importMockPaper(); });
    connect(exportTemplate_, &QPushButton::clicked, this, [this] { ai_.exportCalibrationCasesTemplate(); });
    connect(importCases_, &QPushButton::clicked, this, [this] { ai_.importCalibrationCases(); });
    connect(stop_, &QPushButton::clicked, this, [this] { ai_.stopCalibration(); });
    // run_ gets no caption here, unlike the other buttons, because its text depends on the number
    // of samples and on whether a run is under way.
    connect(run_, &QPushButton::clicked, this, [this] { ai_.runCalibration(); });

    auto* column = style::column(this, 10);
    column->addWidget(style::heading("calibration.heading", QStringLiteral("评分校准")));
    // With an alignment the button keeps its natural width; without one the layout would stretch
    // it across the column.
    column->addWidget(importPaper_, 0, Qt::AlignLeft);
    column->addWidget(style::note(
        "calibration.note", QStringLiteral("导入教师给定分数的独立作答样本，比较模型误差与容差通过率。模型参考答案只能检查流程，"
                                           "不能代替人工校准或证明正式考试难度。报告随学习记录导出。")));
    column->addWidget(style::row({exportTemplate_, importCases_, nullptr}, 10));
    column->addWidget(stop_, 0, Qt::AlignLeft);
    column->addWidget(run_, 0, Qt::AlignLeft);
    column->addWidget(report_);

    (new VisibleRefresh(*this, "calibration.refresh", [this] { refresh(); }))
        ->followTurns((new TurnChanges(this))
                          ->follow(ai_, &AIController::changed)
                          .follow(session_, &SessionLifecycle::changed)
                          .follow(records_, &RecordsController::changed),
                      &TurnChanges::changed)
        .drawNow();
}

void CalibrationSettingsView::refresh()
{
    const bool calibrating = ai_.calibrating();
    const auto& store = records_.store();
    // Importing a paper also waits for the session to be idle, while importing samples below is
    // held back by a running calibration alone.
    importPaper_->setEnabled(!calibrating && !session_.busy());
    importCases_->setEnabled(!calibrating);
    stop_->setVisible(calibrating);
    run_->setText(calibrating ? QStringLiteral("校准中…")
                              : QStringLiteral("运行 %1 项评分校准").arg(store.calibrationCases.size()));
    // Needs at least one sample and an enabled service. The setting is the controller's, not the
    // copy being edited in AISettingsView, so ticking the service on there does not enable this
    // button by itself.
    run_->setEnabled(!calibrating && !store.calibrationCases.empty() && ai_.configuration().enabled);
    report_->setVisible(!store.calibrationReports.empty());
    // back() on an empty list is undefined, hence the second test; with several reports the one
    // stored last is shown.
    if (!store.calibrationReports.empty()) report_->setText(reportLine(store.calibrationReports.back()));
}

} // namespace learnapp
