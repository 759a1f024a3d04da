/*
 * Shows the daily paper of the chosen course from length through generation to start, and redraws
 * itself from the controllers. The buttons send commands to those controllers, and the results
 * come back through change signals that run refresh(). refresh() reads the stored length, previews
 * the scope, shows progress, and then updates saved papers, the prepared paper and the latest
 * score. Length, selection and paper are read anew each time, so the card follows changes made on
 * other screens.
 */
#include "learnapp/screens/study/daily_paper_setup_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/ai/paper_generation_progress_view.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnkit/curriculum/daily_papers.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace learnapp {

using namespace learnkit;

namespace {

// One segment per offered duration, in the same order, so a segment's index is also an index into
// durations. lengthIndex() and the click handler both depend on this.
std::vector<SegmentedPicker::Segment> lengthSegments()
{
    std::vector<SegmentedPicker::Segment> segments;
    segments.reserve(DailyPaperBlueprints::durations.size());
    for (const auto minutes : DailyPaperBlueprints::durations)
        segments.push_back({"dailyPaper.length", QStringLiteral("%1 分钟").arg(minutes)});
    return segments;
}

// Gives -1 for a length that is not offered, so no segment index is claimed for it.
int lengthIndex(std::int64_t minutes)
{
    const auto& durations = DailyPaperBlueprints::durations;
    const auto found = std::find(durations.begin(), durations.end(), minutes);
    return found == durations.end() ? -1 : static_cast<int>(found - durations.begin());
}

// The student's latest handed-in mini paper of this course and tier, scored; nothing without one.
std::optional<std::optional<double>> latestDailyScore(const PaperScreenParts& parts)
{
    const auto sessions = parts.views.studentSessions();
    const auto* course = parts.selection.course();
    const bool tiered = course && course->tiered;
    // Walked from the back, which makes the last matching session in the list the latest one.
    for (auto found = sessions.rbegin(); found != sessions.rend(); ++found) {
        const auto& session = **found;
        // Skips sessions without a paper and papers not yet handed in.
        if (!session.mock || !session.mock->completedAt) continue;
        const auto& blueprint = session.mock->paper.blueprint;
        if (!blueprint.isDailyPractice() || blueprint.courseCode != parts.selection.courseCode()) continue;
        // On a tiered course the paper's tier must equal the selected one, so a Core result is not
        // shown while Extended is chosen. On an untiered course the paper must carry no tier.
        if (tiered ? blueprint.tier != parts.selection.courseTier() : blueprint.tier.has_value()) continue;
        // The two levels of optional mean different things: an empty outer value says there is no
        // such paper, an empty inner one that the paper was handed in but has no score yet.
        return session.mock->score(parts.records.studentIndex().sessionAttempts(parts.records.store(), session.id));
    }
    return std::nullopt;
}

} // namespace

// savedPapers_ takes references to saved_ and savedMenu_, and the menu takes saved_ as its parent.
// The members therefore have to be declared in that order, since this is the order in which they
// are initialised.
DailyPaperSetupView::DailyPaperSetupView(const PaperScreenParts& parts, QWidget* parent)
    : Card(palette::faded(palette::accent(), 0.07), 12, parent), parts_(parts),
      lengths_(new SegmentedPicker("dailyPaper.lengths", QStringLiteral("本科学习时长"), lengthSegments())),
      scope_(style::label("dailyPaper.scope", style::caption(), palette::accent(), true)),
      generate_(style::button("dailyPaper.generate", style::ButtonStyle::bordered)),
      cancel_(style::button("dailyPaper.cancel", style::ButtonStyle::bordered)),
      progress_(new PaperGenerationProgressView([&views = parts.views] { return views.now(); })),
      saved_(style::button("dailyPaper.saved", style::ButtonStyle::bordered)), savedMenu_(new QMenu(saved_)),
      savedPapers_({parts.records, parts.selection, parts.session, parts.papers}, true, *saved_, *savedMenu_,
                   [](const ExamPaper& paper) {
                       // Reads dailyChapterIDs without a test, so this label may be asked just for
                       // papers that carry their chapter list.
                       return QStringLiteral("%1 分钟 · %2 章 · %3")
                           .arg(paper.blueprint.minutes)
                           .arg(paper.blueprint.dailyChapterIDs->size())
                           .arg(dateTimeText(paper.createdAt, TimeStyle::shortened));
                   }),
      prepared_(new QWidget), preparedFacts_(style::label("dailyPaper.prepared", style::caption(), Qt::white, true)),
      start_(style::button("dailyPaper.start", style::ButtonStyle::prominent)),
      score_(style::label("dailyPaper.score", style::caption(), palette::accent(), true))
{
    setObjectName("dashboard.dailyPaper");

    auto* title = style::label("dailyPaper.title", style::headline());
    title->setText(QStringLiteral("每日限时小卷"));
    auto* guide = style::button("dailyPaper.guide", style::ButtonStyle::bordered);
    guide->setText(QStringLiteral("每天怎么学？"));
    connect(guide, &QPushButton::clicked, this, [this] { parts_.navigation.present(NavigationController::Sheet::studyGuide); });

    for (auto* segment : lengths_->findChildren<QAbstractButton*>())
        connect(segment, &QAbstractButton::clicked, this, [this] {
            const int index = lengths_->current();
            // The index is tested first because no segment may be current, and -1 turned into an
            // unsigned index would run far past the end of durations.
            if (index >= 0) parts_.papers.setDailyMinutes(DailyPaperBlueprints::durations[static_cast<std::size_t>(index)]);
            refresh(); // a refused change shows the stored length again
        });

    auto* explanation = style::label("dailyPaper.explanation", style::caption(), palette::muted(), true);
    explanation->setText(
        QStringLiteral("按科目、层级与时长确定结构题数量和分值；一道结构题可包含多个小问，具体题量见下方预算；"
                       "计时从开始答题算起，生成和批改等待不占答题额度。交卷后统一批改，建议再留 10–15 分钟分析和订正。"
                       "时长按学生、科目分别保存。"));

    // Nothing is drawn here; progress and the finished paper appear when the controllers report a
    // change.
    connect(generate_, &QPushButton::clicked, this, [this] { parts_.papers.prepareDailyPaper(); });
    cancel_->setText(QStringLiteral("取消生成"));
    connect(cancel_, &QPushButton::clicked, this, [this] { parts_.papers.cancelMockPreparation(); });

    saved_->setText(QStringLiteral("加载已保存每日小卷"));
    style::attachMenu(saved_, savedMenu_);
    savedMenu_->setObjectName("dailyPaper.savedMenu");

    start_->setText(QStringLiteral("开始每日小卷"));
    connect(start_, &QPushButton::clicked, this, [this] { startPreparedMock(parts_); });
    auto* exportPaper = style::button("dailyPaper.export", style::ButtonStyle::bordered);
    exportPaper->setText(QStringLiteral("导出小卷与细则"));
    connect(exportPaper, &QPushButton::clicked, this, [this] { parts_.papers.exportPreparedPaper(); });
    auto* preparedColumn = style::column(prepared_, 12);
    preparedColumn->addWidget(preparedFacts_);
    preparedColumn->addWidget(style::row({start_, exportPaper, nullptr}, 10));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(style::row({title, nullptr, guide}));
    column->addWidget(lengths_);
    column->addWidget(explanation);
    column->addWidget(scope_);
    column->addWidget(style::row({generate_, cancel_, nullptr}, 10));
    column->addWidget(progress_);
    column->addWidget(style::row({saved_, nullptr}));
    column->addWidget(prepared_);
    column->addWidget(score_);

    (new VisibleRefresh(*this, "dailyPaper.refresh", [this] {
        refresh();
    }))->followTurns(followPaperParts(*new TurnChanges(this), parts_), &TurnChanges::changed);
}

// Reads the state afresh and sets each part in both directions, shown or hidden, enabled or
// disabled, so it can run at any time and in any number.
void DailyPaperSetupView::refresh()
{
    const bool busy = parts_.session.busy();
    // The length is stored per student and course, so switching either one changes the segment
    // shown and the scope computed from it.
    const auto minutes = parts_.views.student().dailyMinutes(parts_.selection.courseCode());
    lengths_->setCurrent(lengthIndex(minutes));
    lengths_->setEnabled(!busy);
    showScope(minutes);

    const auto preparation = parts_.papers.dailyPaperPreparation();
    const bool inFlight = preparation && preparation->isInFlight();
    generate_->setText(inFlight ? QStringLiteral("正在生成每日小卷…") : QStringLiteral("生成每日小卷"));
    // Generating needs an idle session, AI switched on and at least one selected chapter.
    generate_->setEnabled(!busy && parts_.ai.configuration().enabled && !parts_.selection.selected().empty());
    cancel_->setVisible(inFlight);
    // The progress stays up as long as a preparation exists, so its last state can still be read
    // after it has ended; cancelling is offered just while it is in flight.
    progress_->setVisible(preparation.has_value());
    if (preparation) progress_->setState(*preparation);

    savedPapers_.refresh();
    showPreparedPaper();
    showLatestScore();
}

// Builds a blueprint from the current selection purely as a preview: its slot count and marks fill
// the text, and it is then dropped. make() throws for a selection it cannot use, and the label
// asks for a chapter instead.
void DailyPaperSetupView::showScope(std::int64_t minutes)
{
    try {
        const auto blueprint = DailyPaperBlueprints::make(parts_.selection.courseCode(), parts_.selection.courseTier(), minutes,
                                                          parts_.selection.selected());
        // The label is reused for the hint below, so its colour is set on both paths; otherwise
        // the orange would remain after a chapter is selected.
        style::setTextColour(scope_, palette::accent());
        scope_->setText(
            QStringLiteral(
                "本次范围：%1 章 · 抽取 %2 道结构题（每题可含多个小问） · %3 分。小卷抽样测评，不承诺一张卷覆盖所有选中章节。")
                .arg(parts_.selection.selected().size())
                .arg(blueprint.slots.size())
                .arg(wholeNumber(blueprint.marks)));
    } catch (const std::exception&) {
        style::setTextColour(scope_, palette::orange());
        scope_->setText(QStringLiteral("请在下方至少选择一个章节。"));
    }
}

// The figures come from the prepared paper's own blueprint, not from the current selection, so
// changing the length or chapters afterwards does not alter them.
void DailyPaperSetupView::showPreparedPaper()
{
    const auto& paper = parts_.papers.preparedPaper();
    // The prepared paper can be absent or of another kind; this card shows just a daily one.
    const bool daily = paper && paper->blueprint.isDailyPractice();
    prepared_->setVisible(daily);
    // Has to come before the blueprint is read, since there may be no paper at all.
    if (!daily) return;
    const auto& blueprint = paper->blueprint;
    preparedFacts_->setText(QStringLiteral("准备好的小卷：%1 分钟 · %2 题 · %3 分。使用生成时保存的范围和时长。")
                                .arg(blueprint.minutes)
                                .arg(blueprint.slots.size())
                                .arg(wholeNumber(blueprint.marks)));
    // Also disabled while a session is starting, so a second click cannot start the paper again.
    start_->setEnabled(!parts_.session.busy() && !parts_.session.starting());
}

void DailyPaperSetupView::showLatestScore()
{
    const auto latest = latestDailyScore(parts_);
    score_->setVisible(latest.has_value());
    if (!latest) return;
    const QString value
        = *latest ? QString::number(**latest, 'f', 1) + QStringLiteral(" / 100") : QStringLiteral("等待批改/复核");
    score_->setText(QStringLiteral("最近本科小卷：") + value + QStringLiteral(" · 与完整模拟成绩分开"));
}

} // namespace learnapp
