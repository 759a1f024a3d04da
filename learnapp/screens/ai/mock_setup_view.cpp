/*
 * Connects the card's widgets to the paper, session, records and settings controllers. Clicks and
 * picker choices are passed to the paper controller or to startPreparedMock(), and refresh() then
 * reads the outcome back into the labels, visibility and enabled states. componentPicker() and
 * preparedRow() create widgets that refresh() uses without a null check, so the constructor runs
 * both before it sets up the refresh that follows TurnChanges.
 */
#include "learnapp/screens/ai/mock_setup_view.hpp"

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
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {
namespace {

using namespace learnkit;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The picker's line for one blueprint: a title T with 90 minutes and 80 marks reads "T · 90 分钟 ·
// 80 分".
QString componentText(const PaperBlueprint& blueprint)
{
    return QStringLiteral("%1 · %2 分钟 · %3 分")
        .arg(text(blueprint.title))
        .arg(blueprint.minutes)
        .arg(wholeNumber(blueprint.marks));
}

} // namespace

// Members are initialised in the order the header declares them, and savedPapers_ takes references
// to *saved_ and *savedMenu_, so those two must stay declared before it. The widgets made here
// without a parent get this card as their parent once they are in the layout.
MockSetupView::MockSetupView(const PaperScreenParts& parts, QWidget* parent)
    : Card(palette::faded(palette::accent(), 0.05), 12, parent), parts_(parts),
      score_(style::label("mockSetup.score", style::font(13), palette::accent(), true)),
      generate_(style::button("mockSetup.generate", style::ButtonStyle::bordered)),
      cancel_(style::button("mockSetup.cancel", style::ButtonStyle::bordered)),
      progress_(new PaperGenerationProgressView([&views = parts.views] { return views.now(); })),
      saved_(style::button("mockSetup.saved", style::ButtonStyle::bordered)), savedMenu_(new QMenu(this)),
      savedPapers_(
          {parts.records, parts.selection, parts.session, parts.papers}, false, *saved_, *savedMenu_, [](const ExamPaper& paper) {
              return text(paper.blueprint.title) + QStringLiteral(" · ") + dateTimeText(paper.createdAt, TimeStyle::shortened);
          })
{
    setObjectName("dashboard.mockSetup");
    connect(generate_, &QPushButton::clicked, this, [this] { parts_.papers.prepareMock(); });
    cancel_->setText(QStringLiteral("取消生成"));
    connect(cancel_, &QPushButton::clicked, this, [this] { parts_.papers.cancelMockPreparation(); });
    saved_->setText(QStringLiteral("加载已保存模拟卷（可离线作答）"));
    savedMenu_->setObjectName("mockSetup.savedMenu");
    style::attachMenu(saved_, savedMenu_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(style::heading("mockSetup.title", QStringLiteral("每周完整模拟考试")));
    column->addWidget(componentPicker());
    column->addWidget(style::note(
        "mockSetup.note", QStringLiteral("按官方组件时间、总分与选答结构组卷。模拟时隐藏答案，允许修改/保存作答，到时自动交卷。"
                                         "英语采用 Paper 1+2，科学采用 Paper 6；各组件完成并评分后按权重汇总。")));
    column->addWidget(score_);
    column->addWidget(style::row({generate_, cancel_, nullptr}, 10));
    column->addWidget(progress_);
    column->addWidget(saved_, 0, Qt::AlignLeft);
    column->addWidget(preparedRow());

    (new VisibleRefresh(*this, "mockSetup.refresh", [this] {
        refresh();
    }))->followTurns(followPaperParts(*new TurnChanges(this), parts_), &TurnChanges::changed);
}

QWidget* MockSetupView::componentPicker()
{
    component_ = new QComboBox;
    component_->setObjectName("mockSetup.component");
    component_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted only for a choice made by the user, so the setCurrentIndex() in
    // refreshComponents() does not come back here as a new selection.
    connect(component_, &QComboBox::activated, this, [this](int index) {
        // Entry 0 is the prompt and has no ID, so the IDs sit one place lower: entry 3 selects
        // componentIDs_.at(2). Choosing the prompt selects the empty ID, which keeps the generate
        // button disabled.
        parts_.papers.selectPaper(index <= 0 ? std::string() : componentIDs_.at(index - 1).toStdString());
    });
    auto* caption = style::label("mockSetup.componentLabel", style::font(13));
    caption->setText(QStringLiteral("试卷组件"));
    return style::row({caption, component_, nullptr}, 10);
}

QWidget* MockSetupView::preparedRow()
{
    preparedTitle_ = style::label("mockSetup.preparedTitle", style::caption(), Qt::white, true);
    auto* exportPaper = style::button("mockSetup.export", style::ButtonStyle::bordered);
    exportPaper->setText(QStringLiteral("导出卷与评分细则"));
    connect(exportPaper, &QPushButton::clicked, this, [this] { parts_.papers.exportPreparedPaper(); });
    start_ = style::button("mockSetup.start", style::ButtonStyle::prominent);
    start_->setText(QStringLiteral("开始限时模拟"));
    connect(start_, &QPushButton::clicked, this, [this] { startPreparedMock(parts_); });
    prepared_ = style::row({preparedTitle_, exportPaper, start_}, 10);
    // The title takes the width the buttons leave over, so a long paper title has room to spread.
    preparedTitle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    prepared_->setObjectName("mockSetup.prepared");
    return prepared_;
}

// Redraws the whole card from the controllers' current values and changes nothing in them, so it
// can run any number of times. The session's busy flag is read once, so that the picker, generate
// and start buttons all follow the same answer.
void MockSetupView::refresh()
{
    const bool busy = parts_.session.busy();
    refreshComponents();
    component_->setEnabled(!busy);

    // Without a score the label is hidden and keeps its old text. Otherwise the grade style picks
    // the form: a letter from the grade scale, or the number to one decimal, so 78.26 is shown as
    // "78.3 / 100".
    const auto score = parts_.papers.latestQualificationScore(parts_.views.studentSessions());
    score_->setVisible(score.has_value());
    if (score)
        score_->setText(parts_.settings.gradeStyle() == GradeStyle::letters
                            ? QStringLiteral("本路线组件加权练习等级：") + text(parts_.settings.gradeScale().letter(*score))
                            : QStringLiteral("本路线组件加权模拟分：%1 / 100").arg(QString::number(*score, 'f', 1)));

    const auto preparation = parts_.papers.fullPaperPreparation();
    // A preparation can be present and no longer in flight. The progress card stays for as long as
    // there is one, while the cancel button and the "generating" caption need it to be in flight.
    const bool inFlight = preparation && preparation->isInFlight();
    generate_->setText(inFlight ? QStringLiteral("正在生成并审核…") : QStringLiteral("生成新的完整模拟卷"));
    // Generating needs an idle session, the AI service enabled in its configuration and a chosen
    // component.
    generate_->setEnabled(!busy && parts_.ai.configuration().enabled && !parts_.papers.selectedPaperID().empty());
    cancel_->setVisible(inFlight);
    // The state goes in before the card is made visible, so it never appears without content. An
    // unchanged state costs little, because setState() returns early for it.
    if (preparation) progress_->setState(*preparation);
    progress_->setVisible(preparation.has_value());

    savedPapers_.refresh();

    const auto& paper = parts_.papers.preparedPaper();
    // The controller's prepared paper may also be a daily practice, which this card must not offer
    // as a mock. full also implies that paper is set, which the title line below relies on.
    const bool full = paper && !paper->blueprint.isDailyPractice();
    prepared_->setVisible(full);
    if (full) preparedTitle_->setText(text(paper->blueprint.title) + QStringLiteral(" · 原创模拟卷"));
    // Also disabled while a session is starting, so a second click cannot start the mock twice.
    start_->setEnabled(!busy && !parts_.session.starting());
}

// Brings the picker in line with the selected course and tier, then with the controller's selected
// paper. componentIDs_ and the entries after the prompt are replaced together, since the picker's
// handler uses one to index the other.
void MockSetupView::refreshComponents()
{
    const auto blueprints = ExamBlueprints::papers(parts_.selection.courseCode(), parts_.selection.courseTier());
    QStringList ids;
    for (const auto& blueprint : blueprints) ids << text(blueprint.id);
    // Rebuilding only when the IDs differ leaves the picker undisturbed on ordinary refreshes. The
    // count check covers the first run for a course without blueprints: both ID lists are then
    // empty and equal, yet the prompt still has to be added.
    if (ids != componentIDs_ || component_->count() == 0) {
        componentIDs_ = ids;
        component_->clear();
        component_->addItem(QStringLiteral("请选择试卷"));
        for (const auto& blueprint : blueprints) component_->addItem(componentText(blueprint));
    }
    // indexOf() gives -1 for an ID that is not in the list, which shows the prompt; position 2
    // becomes entry 3.
    const auto chosen = componentIDs_.indexOf(text(parts_.papers.selectedPaperID()));
    component_->setCurrentIndex(chosen < 0 ? 0 : chosen + 1);
}

} // namespace learnapp
