/*
 * Draws the bar over a running or handed-in mock from two sources: the session held by
 * MockExamController, and the focus count and current time from CurrentStudentViews. refresh()
 * redraws everything and ends in refreshClock(), which the one-second ticker also calls on its
 * own, so title, warning and button text change only through refresh(). The ticker runs between
 * the show and hide events. The exit button changes nothing here: its click goes to SessionGuard.
 */
#include "learnapp/screens/mock/mock_header.hpp"

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/mock/mock_time_display.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace learnapp {
namespace {

// Digits of equal width, so the time does not jitter as it counts down.
QFont clockFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

MockHeader::MockHeader(const MockExamController& mockExam, const CurrentStudentViews& views, SessionGuard& guard, QWidget* parent)
    : Card(palette::panel(), 0, parent), mockExam_(mockExam), views_(views), guard_(guard),
      title_(style::label("mock.title", style::headline())), time_(style::label("mock.time", clockFont(), palette::accent())),
      warning_(new QWidget), warningText_(style::label("mock.focusWarning", style::caption(), palette::orange())),
      exit_(style::button("mock.exit", style::ButtonStyle::bordered))
{
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    warningRow->addWidget(icons::symbol("mock.focusWarningSymbol", "exclamationmark.triangle", palette::orange(), 12));
    warningRow->addWidget(warningText_);

    connect(exit_, &QPushButton::clicked, this, [this] { guard_.requestExit(false); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(14);
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(time_);
    row->addWidget(warning_);
    row->addWidget(exit_);

    ticker_.setParent(this); // a member: it leaves the children before the widget goes
    ticker_.setObjectName("mock.clockTicker");
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &MockHeader::refreshClock);
    // Runs last because setVisible(true) on a widget without a parent would open it as a window;
    // warning_ gets its parent from the row layout above.
    refresh();
}

void MockHeader::refresh()
{
    const auto mock = mockExam_.mockSession();
    // Without a mock the last texts stay as they are; MockPracticeView hides the whole bar then.
    if (!mock) return;
    const auto& blueprint = mock->paper.blueprint;
    title_->setText(QString::fromStdString(blueprint.title)
                    + (blueprint.isDailyPractice() ? QStringLiteral(" · 限时练习") : QStringLiteral(" · 原创模拟")));
    const auto warnings = views_.focusWarningCount();
    warning_->setVisible(warnings >= 1);
    warningText_->setText(QStringLiteral("切换记录 %1 次").arg(warnings));
    // Only the label depends on completion; the click handler is the same before and after
    // hand-in.
    exit_->setText(mock->completedAt ? QStringLiteral("返回学习计划") : QStringLiteral("管理员结束"));
    refreshClock();
}

void MockHeader::refreshClock()
{
    const auto mock = mockExam_.mockSession();
    if (!mock) return;
    const auto display = MockTimeDisplay::at(*mock, views_.now());
    time_->setText(display.text);
    style::setTextColour(time_, display.warning ? palette::orange() : palette::accent());
}

void MockHeader::showEvent(QShowEvent* event)
{
    Card::showEvent(event);
    // The text may be old after a hidden spell, and the first timeout comes a full second after
    // start(), so the time is drawn at once.
    refreshClock();
    ticker_.start();
}

void MockHeader::hideEvent(QHideEvent* event)
{
    ticker_.stop();
    Card::hideEvent(event);
}

} // namespace learnapp
