/*
 * Shows how many knowledge points and syllabus requirements the student has practised, with a list
 * of counts per point that can be opened. Changes of the records or the course selection, and the
 * toggle button, lead to refresh(), which compares the present inputs with those last drawn and
 * stops when they are equal. Work is saved at three levels: the whole card by drawnFrom_, the pass
 * over the answers by practice_, and the row widgets by drawnRows_. Each holds what its result was
 * made from, so anything new that affects a result must join the matching comparison.
 */
#include "learnapp/screens/ai/knowledge_coverage_view.hpp"

#include "learnapp/controller/exports/record_exports.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnkit/curriculum/knowledge_coverage.hpp"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {
namespace {

using namespace learnkit;

// A key that is missing counts as 0, so points without answers need no entry in the map.
std::int64_t countOf(const std::map<std::string, std::int64_t>& counts, const std::string& key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

QPushButton* bordered(const char* objectName, const QString& text)
{
    auto* button = style::button(objectName, style::ButtonStyle::bordered);
    button->setText(text);
    button->setFont(style::caption());
    return button;
}

QWidget* pointRow(const QString& title, std::int64_t count)
{
    auto* name = style::label("coverage.pointTitle", style::caption(), Qt::white, true);
    name->setText(title);
    auto* number = style::label("coverage.pointCount", style::caption(), palette::muted());
    number->setText(QStringLiteral("%1 题").arg(count));
    auto* row = style::row({name, number}, 10);
    // The title takes the spare width, which pushes the counts to the right edge.
    name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->setObjectName("coverage.point");
    return row;
}

} // namespace

KnowledgeCoverageView::KnowledgeCoverageView(const DashboardParts& parts, QWidget* parent)
    : Card(palette::canvas(), 10, parent), records_(parts.records), selection_(parts.selection), views_(parts.views),
      exports_(parts.exports), points_(style::label("coverage.points", style::font(11))),
      toggle_(bordered("coverage.toggle", QStringLiteral("查看考点"))),
      requirements_(style::label("coverage.requirements", style::caption(), palette::accent(), true))
{
    setObjectName("dashboard.knowledgeCoverage");
    connect(toggle_, &QPushButton::clicked, this, &KnowledgeCoverageView::toggleList);
    auto* exportCoverage = bordered("coverage.export", QStringLiteral("导出覆盖记录"));
    connect(exportCoverage, &QPushButton::clicked, this, [this] { exports_.exportKnowledgeCoverage(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(style::row({points_, nullptr, toggle_, exportCoverage}, 8));
    column->addWidget(requirements_);
    column->addWidget(
        style::note("coverage.note", QStringLiteral("优先出未练习或练习较少的考点。数量表示已有有效评分的题目；"
                                                    "章节包含的具体条目按大纲片段出题，不把生成过题目当作已经掌握。")));
    // Sets rows_ and list_, which refresh() uses, so it has to come before the first drawing.
    column->addWidget(pointList());

    // The counts come from the student's graded answers within the chosen course, tier and chapters.
    (new VisibleRefresh(*this, "coverage.refresh", [this] { refresh(); }))
        ->follow(records_, &RecordsController::changed)
        .follow(selection_, &CourseSelectionController::changed)
        .drawAfterShowing();
}

QWidget* KnowledgeCoverageView::pointList()
{
    auto* content = new QWidget;
    content->setObjectName("coverage.listContent");
    rows_ = style::column(content, 8);
    rows_->setContentsMargins(0, 0, 10, 0); // room for the scroll bar
    list_ = style::scrollArea("coverage.list", content);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setFixedHeight(180);
    // Starts closed; refresh() sets the visibility from expanded_.
    list_->hide();
    return list_;
}

void KnowledgeCoverageView::toggleList()
{
    // expanded_ is part of the inputs, so flipping it is enough to get refresh() past its early
    // return.
    expanded_ = !expanded_;
    refresh();
}

// Gathers what the drawing depends on. The inner group decides whether the answers must be counted
// again; the chosen chapters and the open state stand outside it, because they change the display
// but not that count. An input left out here would let refresh() take an outdated card for a
// current one.
KnowledgeCoverageView::Inputs KnowledgeCoverageView::currentInputs() const
{
    const auto& selection = selection_;
    return {{RecordsVersion::of(records_.store(), {"attempts", "students", "activeStudentID"}), views_.student().id,
             selection.courseCode(), selection.courseTier()},
            selection.selected(),
            expanded_};
}

const KnowledgeCoverageView::Practice& KnowledgeCoverageView::countedPractice(const PracticeInputs& inputs)
{
    if (!practice_ || practice_->from != inputs) {
        // The old result goes first, so if counting throws, practice_ is left empty and the next
        // call starts again.
        practice_.reset();
        auto counted = KnowledgeCatalog::practised(views_.practiceAttempts());
        // Has to be worked out before the next line moves `counted` away.
        auto requirementCounts = KnowledgeCatalog::requirementCounts(counted);
        practice_ = Practice{inputs, std::move(counted), std::move(requirementCounts)};
    }
    // The reference points into practice_ and holds until the next recount replaces it.
    return *practice_;
}

void KnowledgeCoverageView::refresh()
{
    // Any change of the records asks again (a stored report too): a pass over the answers only when
    // they, the student, course or tier changed; other chosen chapters only count their points again.
    auto inputs = currentInputs();
    if (drawnFrom_ == inputs) return;
    drawnFrom_.reset(); // a failed pass leaves the card to be drawn again
    const auto points = views_.knowledgePoints();
    const auto& practice = countedPractice(inputs.practice);
    const auto& requirementCounts = practice.requirementCounts;
    const auto pointCounts = KnowledgeCatalog::pointCounts(practice.counted, points);
    const auto targets = KnowledgeCatalog::targets(points, selection_.courseTier());

    // Counts points with at least one answer, not the answers: counts of 3, 0 and 1 give 2 of 3.
    const auto practised
        = std::count_if(points.begin(), points.end(), [&](const KnowledgePoint& p) { return countOf(pointCounts, p.id) > 0; });
    // Requirements are looked up by coverageKey() and points by id, so the two maps cannot stand
    // in for each other; the totals differ too, being targets here and points above.
    const auto covered = std::count_if(targets.begin(), targets.end(),
                                       [&](const KnowledgePoint& t) { return countOf(requirementCounts, t.coverageKey()) > 0; });
    points_->setText(QStringLiteral("细分考点练习 · %1 / %2").arg(practised).arg(points.size()));
    requirements_->setText(QStringLiteral("大纲条目已评分覆盖：%1 / %2").arg(covered).arg(targets.size()));
    toggle_->setText(expanded_ ? QStringLiteral("收起") : QStringLiteral("查看考点"));
    list_->setVisible(expanded_);
    drawnFrom_ = std::move(inputs);
    // Rows built earlier stay in the hidden list, and drawnRows_ still describes them.
    if (!expanded_) return;

    // Built only while open; rebuilt only when a line changed.
    std::vector<std::pair<QString, std::int64_t>> lines;
    lines.reserve(points.size());
    for (const auto& point : points)
        lines.emplace_back(QString::fromStdString(point.syllabusID + " · " + point.title), countOf(pointCounts, point.id));
    // Closing and reopening the list with the same counts ends here and shows the existing widgets
    // again. If one count goes from 2 to 3, the lists differ and the rows are all rebuilt.
    if (lines == drawnRows_) return;
    drawnRows_ = lines;
    clearLayout(*rows_);
    for (const auto& [title, count] : lines) rows_->addWidget(pointRow(title, count));
    // Takes up the height left over, so a few rows stay together at the top and do not spread over
    // the list.
    rows_->addStretch(1);
}

} // namespace learnapp
