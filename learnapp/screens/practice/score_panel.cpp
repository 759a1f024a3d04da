/*
 * Shows the running score of the practice session and keeps it in step with the controllers it
 * reads. The constructor builds the fixed labels once and ends with a refresh, which calculates a
 * new evaluation from the session attempts and the selected chapters and writes it into those
 * labels. Chapter rows are the part that varies in number: refresh compares the chapters to show
 * with the ones shown last, lets showChapters adjust the rows when they differ, and then fills in
 * percentages and bars. The panel connects to no signals itself, so its owner has to call refresh
 * when something changed.
 */
#include "learnapp/screens/practice/score_panel.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/learning/progress_bar.hpp"
#include "learnkit/support/numbers.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// "label ……… value" in 13 pixels.
QHBoxLayout* countRow(const QString& name, QLabel* value, const QColor& colour)
{
    auto* label = style::label("practice.countName", style::font(13), colour);
    label->setText(name);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

// The range of 1000 steps lets the bar move by tenths of a percent; refresh scales its values to
// the same 1000, so the two must change together.
QProgressBar* progressBar()
{
    auto* bar = style::progressBar("practice.chapterProgress");
    bar->setRange(0, 1000);
    return bar;
}

} // namespace

// The test is on the presence of a value, not on its size: a chapter scored at 0.0 gives "0%",
// while one without a score gives the text for not assessed.
QString chapterPercentText(const std::optional<double>& percentage)
{
    if (!percentage) return QStringLiteral("未评估");
    return QString::fromStdString(learnkit::numbers::fixed(*percentage, 0)) + QStringLiteral("%");
}

// The four controllers are held as references and read again at each refresh, so they must outlive
// the panel.
ScorePanel::ScorePanel(const CurrentStudentViews& views, const CourseSelectionController& selection,
                       const SettingsController& settings, const AIController& ai, QWidget* parent)
    : Card(palette::panel(), 20, parent), views_(views), selection_(selection), settings_(settings), ai_(ai),
      grade_(style::label("practice.grade", style::font(58, QFont::DemiBold), palette::accent())),
      outOf_(style::label("practice.outOf", style::font(13), palette::muted())),
      basis_(style::label("practice.basis", style::font(12), palette::muted(), true)),
      total_(style::label("practice.totalAttempts", style::font(13))),
      aiGrading_(style::label("practice.aiGrading", style::caption(), palette::accent())),
      pending_(style::label("practice.pending", style::font(13), palette::orange())),
      coverage_(style::label("practice.coverage", style::font(13))), chapterList_(new QVBoxLayout)
{
    auto* heading = style::label("practice.scoreTitle", style::font(15, QFont::DemiBold));
    heading->setText(QStringLiteral("本次练习分数"));
    outOf_->setText(QStringLiteral("/ 100"));
    auto* note = style::label("practice.note", style::font(11), palette::muted(), true);
    note->setText(QStringLiteral(
        "练习评估\n\n待批改、作废及未作答题不计入已测分数。重复题只计首次有效作答。章节作答不代表已覆盖该章全部考点。"
        "\n\n这不是 IGCSE 官方等级或考试成绩预测。"));
    chapterList_->setContentsMargins(0, 0, 0, 0);
    // Close enough that nine chapters and the note fit a 1080-pixel screen without scrolling.
    chapterList_->setSpacing(14);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(25, 25, 25, 25);
    column->setSpacing(24);
    column->addWidget(heading);
    column->addWidget(style::baselineRow(grade_, outOf_, 6));
    column->addWidget(basis_);
    column->addWidget(style::divider());
    column->addLayout(countRow(QStringLiteral("累计作答"), total_, Qt::white));
    column->addWidget(aiGrading_);
    column->addLayout(countRow(QStringLiteral("待批改"), pending_, palette::orange()));
    column->addLayout(countRow(QStringLiteral("章节覆盖"), coverage_, Qt::white));
    column->addLayout(chapterList_);
    column->addWidget(style::divider());
    column->addWidget(note);
    // Comes last because it writes to the labels and may add rows to chapterList_, which must
    // already belong to the panel's layout.
    refresh();
}

void ScorePanel::refresh()
{
    const auto evaluation = learnkit::Evaluation::calculate(views_.sessionAttempts(), selection_.selected());

    grade_->setText(QString::fromStdString(views_.gradeText()));
    outOf_->setVisible(settings_.gradeStyle() == learnkit::GradeStyle::percentage);
    basis_->setText(evaluation.answered > 0 ? QStringLiteral("依据 %1 道不同题目的首次有效评分").arg(evaluation.answered)
                                            : QStringLiteral("首道题评分后显示练习分数"));
    total_->setText(QStringLiteral("%1 题").arg(evaluation.totalAttempts));
    const auto grading = ai_.gradingCount();
    aiGrading_->setVisible(grading >= 1);
    aiGrading_->setText(QStringLiteral("AI 批改中 · %1 题").arg(grading));
    pending_->setText(QStringLiteral("%1 题").arg(evaluation.pendingAttempts));
    coverage_->setText(QStringLiteral("%1 / %2").arg(evaluation.coveredChapters).arg(evaluation.selectedChapters));

    // The rows follow the order of chapters(), not that of the selected set, and a selected id
    // that chapters() does not list gets no row.
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& chapter : selection_.chapters())
        if (selection_.selected().contains(chapter.id)) shown.emplace_back(chapter.id, chapter.title);
    // Ids and titles are both compared, so a changed title also relabels the rows. An unchanged
    // list leaves the widgets alone and updates just their numbers below.
    if (shown != shownChapters_) showChapters(shown);

    for (const auto& entry : chapterEntries_) {
        const auto found = evaluation.byChapter.find(entry.id);
        // A chapter missing from byChapter has no score yet. It stays nullopt for the text, while
        // the bar treats it as 0.
        const auto percentage = found == evaluation.byChapter.end() ? std::nullopt : std::optional<double>(found->second);
        entry.percent->setText(chapterPercentText(percentage));
        // 83.27 becomes 832 of 1000, the cast cutting off the rest. The clamp keeps the bar within
        // its range; the text beside it takes the unclamped value.
        setProgress(*entry.bar, static_cast<int>(std::clamp(percentage.value_or(0), 0.0, 100.0) * 10), 1000);
    }
}

// Rows are kept and retitled: another selection of chapters makes only the rows it adds.
void ScorePanel::showChapters(const std::vector<std::pair<std::string, std::string>>& shown)
{
    // The rows are interchangeable until they are labelled below, so surplus ones can go from the
    // end. Deleting the row widget takes it out of the layout and destroys its labels and bar too,
    // so the entry with its pointers is dropped at once.
    while (chapterEntries_.size() > shown.size()) {
        delete chapterEntries_.back().row;
        chapterEntries_.pop_back();
    }
    while (chapterEntries_.size() < shown.size()) chapterEntries_.push_back(addChapterRow());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The id must move along with the title, since refresh looks up the percentage by it.
        // Percentage and bar still hold the previous chapter's values here, until refresh
        // overwrites them.
        chapterEntries_[i].id = shown[i].first;
        chapterEntries_[i].title->setText(QString::fromStdString(shown[i].second));
    }
    shownChapters_ = shown;
}

ScorePanel::ChapterEntry ScorePanel::addChapterRow()
{
    auto* entry = new QWidget;
    entry->setObjectName("practice.chapter");
    auto* name = style::label("practice.chapterTitle", style::font(11), Qt::white, true);
    auto* percent = style::label("practice.chapterPercent", style::font(11), palette::muted());
    auto* row = new QHBoxLayout;
    row->addWidget(name, 1);
    row->addWidget(percent);
    auto* bar = progressBar();
    // The layout makes the labels and the bar children of entry, so deleting that one widget is
    // enough to remove a whole row.
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(bar);
    chapterList_->addWidget(entry);
    entry->show(); // added after the panel may already be on screen
    // The id is left empty; showChapters sets it together with the title.
    return {{}, entry, name, percent, bar};
}

} // namespace learnapp
