/*
 * Lists the slots of a mock paper and keeps their look in step with the session. refresh() first
 * lets followPaper() rebuild the lines and rows if the paper's ID differs from the last one, then
 * updates fill, status and draft mark in place, pairing slots_[i] with blueprint slot i. Clicks go
 * to the controller through navigateMock(); the highlight moves only when refresh() next reads
 * currentSlot.
 */
#include "learnapp/screens/mock/mock_navigator.hpp"

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/mock/mock_row_button.hpp"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// A slot without a choice group is compulsory whatever selectedOptions holds; one with a group
// reads as chosen or merely optional.
QString statusWord(const learnkit::MockSession& mock, const learnkit::ExamSlot& slot)
{
    if (!slot.choiceGroup) return QStringLiteral("必答");
    return mock.selectedOptions.contains(slot.id) ? QStringLiteral("已选答") : QStringLiteral("可选");
}

} // namespace

MockNavigator::MockNavigator(MockExamController& mockExam, QWidget* parent)
    : Card(palette::panel(), 15, parent), mockExam_(mockExam), requirements_(new QVBoxLayout), rows_(new QVBoxLayout)
{
    setObjectName("mock.navigator");
    setFixedWidth(200);
    requirements_->setContentsMargins(0, 0, 0, 0);
    requirements_->setSpacing(12);
    auto* list = new QWidget;
    list->setLayout(rows_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(8);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(style::heading("mock.navigatorTitle", QStringLiteral("题目导航")));
    column->addLayout(requirements_);
    column->addWidget(style::scrollArea("mock.slotList", list), 1);
    refresh();
}

void MockNavigator::followPaper()
{
    const auto mock = mockExam_.mockSession();
    // An empty paperID_ equals no ID, so the first mock is laid out too. The caller, refresh(),
    // has already checked that a mock exists.
    if (paperID_ == mock->paper.id) return;
    paperID_ = mock->paper.id;
    clearLayout(*requirements_);
    clearLayout(*rows_);
    // These are plain pointers to the rows just cleared from rows_, so they must go with them.
    slots_.clear();

    // The map is ordered by group name.
    for (const auto& [group, required] : mock->paper.blueprint.choicesRequired) {
        // A group "B" that requires 2 gives "B：选择 2 题".
        auto* line = style::label("mock.requirement", style::caption(), palette::orange());
        line->setText(QStringLiteral("%1：选择 %2 题").arg(QString::fromStdString(group)).arg(required));
        requirements_->addWidget(line);
    }
    for (const auto& slot : mock->paper.blueprint.slots) {
        auto* row = new MockRowButton("mock.slot", 10);
        row->setProperty("slotID", QString::fromStdString(slot.id));
        auto* id = style::label("mock.slotID", style::caption());
        id->setText(QString::fromStdString(slot.id));
        row->content().addWidget(id);
        row->content().addStretch(1);
        row->content().addWidget(style::label("mock.slotStatus", style::caption(), palette::muted()));
        row->content().addWidget(icons::symbol("mock.slotDraft", "square.and.pencil", palette::accent(), 12));
        // The handler keeps its own copy of the ID, as the loop's reference is gone by the time of
        // a click.
        const auto slotID = slot.id;
        connect(row, &QAbstractButton::clicked, this, [this, slotID] { mockExam_.navigateMock(slotID); });
        rows_->addWidget(row);
        slots_.push_back(row);
    }
}

void MockNavigator::refresh()
{
    const auto mock = mockExam_.mockSession();
    if (!mock) return;
    followPaper();
    const auto& slots = mock->paper.blueprint.slots;
    for (std::size_t i = 0; i < slots.size() && i < slots_.size(); ++i) {
        auto* row = slots_[i];
        row->setFill(slots[i].id == mock->currentSlot ? palette::faded(palette::accent(), 0.12) : palette::canvas());
        // findChild returns null for an unknown name, so these names must match the ones given in
        // followPaper().
        row->findChild<QLabel*>("mock.slotStatus")->setText(statusWord(*mock, slots[i]));
        row->findChild<QWidget*>("mock.slotDraft")->setVisible(mock->answers.contains(slots[i].id));
    }
}

} // namespace learnapp
