/*
 * Stacks the course block, three curriculum panels and the chapter list in one card and shows what
 * fits the selection's mode. All the children are made in the constructor, whatever the mode is.
 * refresh() then sets their visibility and texts from the selection controller. The buttons only
 * call that controller, so the card itself changes at the next refresh().
 */
#include "learnapp/screens/dashboard/exam_scope_panel.hpp"

#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/screens/ai/knowledge_coverage_view.hpp"
#include "learnapp/screens/ai/mock_setup_view.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/dashboard/chapter_list.hpp"
#include "learnapp/screens/dashboard/course_block.hpp"
#include "learnapp/screens/study/daily_paper_setup_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

ExamScopePanel::ExamScopePanel(const DashboardParts& parts, QWidget* parent)
    : Card(palette::panel(), 18, parent), selection_(parts.selection),
      courseBlock_(new CourseBlock(parts)), curriculumPanels_{new KnowledgeCoverageView(parts),
                                                              new DailyPaperSetupView(parts.papers),
                                                              new MockSetupView(parts.papers)},
      chapters_(new ChapterList(parts.selection))
{
    setObjectName("dashboard.scope");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(courseBlock_);
    for (QWidget* panel : curriculumPanels_) column->addWidget(panel);
    // The next two calls also set source_ and practiceTarget_, which refresh() uses without a
    // check, so both must stay in the constructor.
    column->addWidget(scopeHeader());
    column->addWidget(practiceTargetRow());
    column->addWidget(chapters_);
}

QWidget* ExamScopePanel::scopeHeader()
{
    auto* title = style::label("dashboard.scopeTitle", style::font(19, QFont::DemiBold));
    title->setText(QStringLiteral("设置你的练习范围"));
    source_ = style::label("dashboard.source", style::font(12), palette::muted(), true);
    auto* selectAll = style::plainButton("dashboard.selectAll", palette::accent(), style::font(13));
    selectAll->setText(QStringLiteral("全选"));
    connect(selectAll, &QPushButton::clicked, this, [this] { selection_.selectAllChapters(); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(7);
    texts->addWidget(title);
    texts->addWidget(source_);
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch lets the texts take the spare width and keeps the select-all button at the
    // right.
    row->addLayout(texts, 1);
    row->addWidget(selectAll);
    return header;
}

QWidget* ExamScopePanel::practiceTargetRow()
{
    auto* note = style::label("dashboard.practiceTargetNote", style::font(13), palette::accent());
    note->setText(QStringLiteral("已选择报告推荐的细分考点"));
    auto* restore = style::button("dashboard.restoreRotation", style::ButtonStyle::bordered);
    restore->setText(QStringLiteral("恢复章节轮换"));
    // The row is not hidden here; it goes at the first refresh() that finds no practice target in
    // the controller.
    connect(restore, &QPushButton::clicked, this, [this] { selection_.restoreChapterRotation(); });

    practiceTarget_ = style::row({note, nullptr, restore});
    practiceTarget_->setObjectName("dashboard.practiceTarget");
    return practiceTarget_;
}

void ExamScopePanel::refresh()
{
    const bool curriculum = selection_.usingCambridge();
    courseBlock_->setVisible(curriculum);
    // The course block is refreshed only while it is shown, so a switch to curriculum mode has to
    // come through here to bring it up to date.
    if (curriculum) courseBlock_->refresh();
    // These panels get only their visibility from here. Hidden widgets take no room in a Qt
    // layout, so outside curriculum mode the scope header moves up to the top of the card.
    for (QWidget* panel : curriculumPanels_) panel->setVisible(curriculum);
    source_->setText(QString::fromStdString(selection_.source()));
    // Only the presence of a key counts; its value is not shown.
    practiceTarget_->setVisible(selection_.practiceTargetKey().has_value());
    chapters_->refresh();
}

} // namespace learnapp
