/*
 * Shows today's progress as a two-column grid of course cells, with a summary above and advice and
 * a link to the latest report below. display fills the cells in list order, making one through
 * cell the first time its index is needed and reusing it from then on. It also keeps the id of the
 * shown report in latestID_, which the link reads when clicked.
 */
#include "learnapp/screens/learning/today_card.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/learning/progress_bar.hpp"
#include "learnapp/screens/learning/study_date_text.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

using namespace learnkit;

TodayCard::TodayCard(std::function<void(const Uuid&)> openReport, QWidget* parent)
    : Card(palette::panel(), 14, parent), completed_(style::label("overview.completed", style::font(13), palette::accent())),
      grid_(new QGridLayout), latest_(style::plainButton("overview.latestReport", palette::accent(), style::caption()))
{
    setObjectName("overview.today");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(9);
    auto* heading = style::heading("overview.todayHeading", QStringLiteral("今日小目标"));
    column->addWidget(style::row({heading, nullptr, completed_}));
    grid_->setVerticalSpacing(12);
    column->addLayout(grid_);
    style::addText(*column, "overview.countingNote", style::caption(), palette::muted(),
                   QStringLiteral("练习、小卷和完整模拟的新题首次有效独立作答按科目计入；答错或待批改也计入，重复订正、空白和作废"
                                  "题不计入。每科分别达标，题数不等于分数。"));
    advice_ = style::addText(*column, "overview.advice", style::caption(), palette::muted(), {});
    latest_->hide();
    // Connected once for the life of the card: the id is looked up at the click, so the link opens
    // the report displayed last, and nothing happens when there is none.
    connect(latest_, &QPushButton::clicked, this, [this, open = std::move(openReport)] {
        if (latestID_) open(*latestID_);
    });
    column->addWidget(latest_, 0, Qt::AlignLeft);
}

// Returns the cell at index, creating it if it is the next one. An index may be at most
// cells_.size(), because a new cell is appended; display keeps to this by counting up from 0. The
// reference holds only until another cell is added, since the vector may then move its elements.
TodayCard::Cell& TodayCard::cell(std::size_t index)
{
    if (index < cells_.size()) return cells_[index];
    auto* widget = new QWidget;
    widget->setObjectName("overview.progress");
    auto* column = style::column(widget, 5);
    const Cell cell{widget, style::label("overview.progressTitle", style::font(11)),
                    style::label("overview.progressCount", style::font(11)), style::progressBar("overview.progressBar"),
                    style::label("overview.progressLeft", style::caption(), palette::muted())};
    column->addWidget(style::row({cell.title, nullptr, cell.count}));
    column->addWidget(cell.bar);
    column->addWidget(cell.left);
    // Two cells to a row: index 3 lands in row 1, column 1.
    grid_->addWidget(widget, static_cast<int>(index / 2), static_cast<int>(index % 2));
    cells_.push_back(cell);
    return cells_.back();
}

void TodayCard::display(const std::vector<DailyCourseProgress>& progress, const std::optional<StudyReport>& latestReport)
{
    const auto completed
        = std::count_if(progress.begin(), progress.end(), [](const DailyCourseProgress& p) { return p.isComplete(); });
    completed_->setText(QStringLiteral("%1 / 6 科达标").arg(completed));
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const auto& row = progress[i];
        const bool done = row.isComplete();
        auto& shown = cell(i);
        // An earlier, shorter list may have hidden this cell.
        shown.widget->show();
        shown.title->setText(QString::fromStdString(row.title()));
        style::setTextColour(shown.count, done ? palette::accent() : palette::muted());
        shown.count->setText(QStringLiteral("%1 / %2 道").arg(row.independentCount).arg(row.target));
        // The count may exceed the target: with 7 of 5 the label above says 7 / 5, while
        // setProgress caps the bar at 5 of 5.
        setProgress(*shown.bar, static_cast<int>(row.independentCount), static_cast<int>(row.target));
        // The difference is formed only for an unfinished course, so 3 of 5 leaves 2.
        shown.left->setText(done ? QStringLiteral("本科目标已完成")
                                 : QStringLiteral("还差 %1 道新题").arg(row.target - row.independentCount));
    }
    // Surplus cells are hidden, not deleted, so that a longer list can use them again. Going from
    // six courses to four hides indices 4 and 5.
    for (std::size_t i = progress.size(); i < cells_.size(); ++i) cells_[i].widget->hide();
    advice_->setText(completed == 6 ? QStringLiteral("今天六科的小目标全部完成。可以复习薄弱题，也可以休息一下。")
                                    : QStringLiteral("先完成尚未达标科目的一道新题，逐步积累掌握证据。"));

    // Set before the early return, so that a missing report also clears the old id and hides the
    // link.
    latestID_ = latestReport ? std::optional(latestReport->id) : std::nullopt;
    latest_->setVisible(latestReport.has_value());
    if (!latestReport) return;
    const auto period = rawValue(latestReport->period);
    // The period's length is passed along with its data, so no terminating null is needed. The
    // start date is written in the report's own time zone, which keeps it on the day the report
    // means.
    latest_->setText(QStringLiteral("最近报告：%1 · %2 · 版本 %3")
                         .arg(QString::fromUtf8(period.data(), static_cast<int>(period.size())))
                         .arg(studyDateText(latestReport->start, latestReport->timeZoneID))
                         .arg(latestReport->version));
}

} // namespace learnapp
