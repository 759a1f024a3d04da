/*
 * Keeps a copy of the latest preparation state and draws the card from it. setState() fills the
 * parts that depend on the state alone, while tick() fills those that also depend on the clock.
 * tick() runs after each changed state, when the card is shown and on every timeout of a timer
 * that show and hide events start and stop. Before the first state the card is hidden and tick()
 * does nothing.
 */
#include "learnapp/screens/ai/paper_generation_progress_view.hpp"

#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {
namespace {

using Status = PaperPreparationState::Status;
using Stage = learnkit::PaperGenerationEvent::Stage;

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

// One line of the slot list. A slot with no entry in state.slots counts as not ready, just like
// one whose stage is something other than ready. position is the number shown, counted from 1.
QWidget* slotRow(const PaperPreparationState& state, const learnkit::ExamSlot& slot, std::size_t position)
{
    const auto last = state.slots.find(slot.id);
    const bool ready = last != state.slots.end() && last->second.stage == Stage::ready;
    auto* symbol
        = icons::symbol("paperProgress.slotSymbol", ready ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                        ready ? palette::accent() : palette::muted(), 12);
    auto* number = style::label("paperProgress.slotNumber", style::caption());
    number->setText(QStringLiteral("第 %1 题").arg(position));
    auto* label = style::label("paperProgress.slotLabel", style::caption(), ready ? palette::accent() : palette::muted());
    label->setText(text(state.label(slot)));
    auto* row = style::row({symbol, number, nullptr, label}, 6);
    row->setObjectName("paperProgress.slot");
    row->setProperty("slotID", text(slot.id));
    return row;
}

} // namespace

// slots_ must stay declared before slotRows_, whose layout is created on it. The stall sentence
// never changes, so it is set once here and tick() only switches its visibility.
PaperGenerationProgressView::PaperGenerationProgressView(Clock now, QWidget* parent)
    : Card(palette::canvas(), 10, parent), now_(std::move(now)),
      title_(style::label("paperProgress.title", style::font(11, QFont::Bold))),
      count_(style::label("paperProgress.count", style::caption(), palette::accent())),
      bar_(style::progressBar("paperProgress.bar")),
      message_(style::label("paperProgress.message", style::caption(), palette::accent(), true)), slots_(new QWidget),
      slotRows_(style::column(slots_, 6)),
      elapsed_(style::label("paperProgress.elapsed", style::caption(), palette::muted(), true)),
      stall_(style::label("paperProgress.stall", style::caption(), palette::muted(), true)), timer_(new QTimer(this))
{
    setObjectName("paperProgress");
    slots_->setObjectName("paperProgress.slots");
    stall_->setText(QStringLiteral("远程服务仍在处理当前请求，尚未返回新结果；可以取消后重试。"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* header = style::row({title_, nullptr, count_});
    column->addWidget(header);
    column->addWidget(bar_);
    column->addWidget(message_);
    column->addWidget(slots_);
    column->addWidget(elapsed_);
    column->addWidget(stall_);

    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &PaperGenerationProgressView::tick);
    hide(); // shown by the host once there is a state
}

void PaperGenerationProgressView::setState(const PaperPreparationState& state)
{
    // The host passes the state on each of its refreshes, so equal states are dropped here to
    // avoid rebuilding the slot rows each time.
    if (state_ && *state_ == state) return;
    // Stored before the calls below, because redrawSlots() and tick() read state_ and not the
    // parameter.
    state_ = state;

    const auto total = static_cast<std::int64_t>(state.blueprint.slots.size());
    const auto completed = state.completed();
    title_->setText(text(state.title()));
    count_->setText(QStringLiteral("已通过审核 %1 / %2 题").arg(completed).arg(total));
    // A QProgressBar with the range 0 to 0 shows a busy animation, so a blueprint without slots
    // gets 0 to 1 and stays empty. The value is capped at the same maximum because the bar ignores
    // values outside its range: 9 completed of 8 would be set as 8.
    bar_->setRange(0, static_cast<int>(std::max<std::int64_t>(total, 1)));
    bar_->setValue(static_cast<int>(std::min(completed, std::max<std::int64_t>(total, 1))));
    message_->setText(text(state.message()));
    style::setTextColour(message_, state.status == Status::failed ? palette::orange() : palette::accent());
    redrawSlots();
    tick();
}

// Needs state_ to be set. The old rows are removed before the status is checked, so none remain
// from an earlier state once writing has ended.
void PaperGenerationProgressView::redrawSlots()
{
    clearLayout(*slotRows_);
    const bool writing = state_->status == Status::working || state_->status == Status::saving;
    slots_->setVisible(writing);
    if (!writing) return;
    std::size_t position = 0;
    for (const auto& slot : state_->blueprint.slots) slotRows_->addWidget(slotRow(*state_, slot, ++position));
}

void PaperGenerationProgressView::tick()
{
    if (!state_) return;
    const auto now = now_();
    // A finished preparation is measured up to its end, so its elapsed time stands still however
    // long the card stays open.
    const auto end = state_->finishedAt.value_or(now);
    // A clock that reads earlier than the start gives 0 instead of a negative time. 125 seconds
    // are shown as 2 分 5 秒.
    const auto seconds = std::max<std::int64_t>(wholeNumber(end - state_->startedAt), 0);
    elapsed_->setText(QStringLiteral("已用时 %1 分 %2 秒 · 生成等待不计入答题时间").arg(seconds / 60).arg(seconds % 60));
    // The hint belongs to the working status alone, not to saving. It appears once 45 seconds have
    // passed since the last activity and goes away at the next tick after newer activity arrives.
    stall_->setVisible(state_->status == Status::working && now - state_->lastActivityAt >= stallSeconds);
}

void PaperGenerationProgressView::showEvent(QShowEvent* event)
{
    Card::showEvent(event);
    // Brings the time up to date at once; the timer's first timeout comes a second later.
    tick();
    timer_->start();
}

void PaperGenerationProgressView::hideEvent(QHideEvent* event)
{
    Card::hideEvent(event);
    timer_->stop();
}

} // namespace learnapp
