/*
 * Shows the outcome of a handed-in mock and follows the marking as it proceeds. refresh() rereads
 * the session, score, AI status and attempts each time and sets the labels from them, then gives
 * the attempts to showCards(), which rebuilds the cards only if the records differ from the copies
 * in shown_. The two buttons only call controllers: retryAIPending() and finishCompletedSession().
 * With no mock it shows no cards and no voided slots.
 */
#include "learnapp/screens/mock/mock_result_view.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/mock/mock_answer_card.hpp"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {
namespace {

// Percentage style has one decimal, so 72.46 reads as "72.5 / 100"; in letter style the scale's
// letter replaces the number.
QString scoreText(const SettingsController& settings, double score)
{
    if (settings.gradeStyle() == learnkit::GradeStyle::letters)
        return QStringLiteral("本卷练习等级：") + QString::fromStdString(settings.gradeScale().letter(score));
    return QStringLiteral("本卷得分：%1 / 100").arg(score, 0, 'f', 1);
}

// The order is that of strings, not numbers: "Q10" comes before "Q2", and the two are joined as
// "Q10, Q2".
QString voidedText(const std::set<std::string>& slots)
{
    QStringList ids; // the set is in ascending order
    for (const auto& id : slots) ids << QString::fromStdString(id);
    return QStringLiteral("切换作废且未能更换的题目：") + ids.join(QStringLiteral(", "))
           + QStringLiteral("。按本卷固定总分计为未完成。");
}

const QString dailyNote = QStringLiteral("每日小卷只测本次抽取的考点，不代表全科模拟成绩。交卷后先找出扣分原因，再做针对性练习；"
                                         "有效新题证据会进入累计掌握分。AI 分数为暂定，可由管理员复核。");
// scoreText() may show a letter; this text is what tells the student that it is no official grade.
const QString fullNote = QStringLiteral("这是按官方大纲/结构生成的原创模拟成绩；AI 分数为暂定，管理员可复核。"
                                        "百分制与 A–E 是练习反馈，不能等同 Cambridge 官方等级。");

} // namespace

MockResultView::MockResultView(const PracticeParts& parts, QWidget* parent)
    : QWidget(parent), parts_(parts), title_(style::label("mock.resultTitle", style::title(), Qt::white, true)),
      score_(style::label("mock.score", style::title2(), palette::accent(), true)),
      aiStatus_(style::label("mock.aiStatus", style::caption(), palette::muted(), true)),
      retry_(style::button("mock.retryMarking", style::ButtonStyle::bordered)),
      voided_(style::label("mock.voided", style::font(13), palette::orange(), true)), cards_(new QVBoxLayout),
      note_(style::label("mock.resultNote", style::caption(), palette::muted(), true))
{
    retry_->setText(QStringLiteral("重试自动批改"));
    connect(retry_, &QPushButton::clicked, this, [this] { parts_.ai.retryAIPending(); });
    auto* finish = style::button("mock.finish", style::ButtonStyle::prominent);
    finish->setText(QStringLiteral("完成并返回学习计划"));
    connect(finish, &QPushButton::clicked, this, [this] { parts_.end.finishCompletedSession(false); });
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(20);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    column->addWidget(title_);
    column->addWidget(score_);
    column->addWidget(aiStatus_);
    column->addWidget(retry_, 0, Qt::AlignLeft);
    column->addWidget(voided_);
    column->addLayout(cards_);
    column->addWidget(note_);
    column->addWidget(finish, 0, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(style::scrollArea("mock.result", content));
    refresh();
}

void MockResultView::refresh()
{
    const auto mock = parts_.mockExam.mockSession();
    // Without a mock this is false, so title and note fall back to the full-exam wording.
    const bool daily = mock && mock->paper.blueprint.isDailyPractice();
    title_->setText(daily ? QStringLiteral("每日小卷已交卷") : QStringLiteral("模拟考试已交卷"));

    const auto score = parts_.mockExam.mockScore();
    // Tests whether a score exists, not its value: a score of 0 is still shown. Font and colour
    // are set in both branches because the same label goes from waiting to scored and must not
    // keep the other look.
    if (score) {
        score_->setFont(style::title2());
        style::setTextColour(score_, palette::accent());
        score_->setText(scoreText(parts_.settings, *score));
    } else {
        score_->setFont(style::font(13));
        style::setTextColour(score_, palette::orange());
        score_->setText(QStringLiteral("书面题正在批改或等待复核，完成评分后显示本卷分数。"));
    }
    aiStatus_->setText(QString::fromStdString(parts_.ai.status()));

    const auto attempts = parts_.views.sessionAttempts();
    const bool failed = std::any_of(attempts.begin(), attempts.end(),
                                    [](const auto* a) { return a->gradingStatus == learnkit::GradingStatus::serviceFailed; });
    retry_->setVisible(failed);
    // One failed attempt is enough to show the button, yet it stays disabled while gradingCount()
    // is above 0 or the AI is switched off.
    retry_->setEnabled(parts_.ai.gradingCount() <= 0 && parts_.ai.configuration().enabled);

    voided_->setVisible(mock && !mock->voidedSlots.empty());
    if (mock) voided_->setText(voidedText(mock->voidedSlots));
    showCards(mock ? attempts : std::vector<const learnkit::Attempt*>{});
    note_->setText(daily ? dailyNote : fullNote);
}

void MockResultView::showCards(const std::vector<const learnkit::Attempt*>& attempts)
{
    const auto same = [](const learnkit::Attempt* now, const learnkit::Attempt& shown) { return *now == shown; };
    // The form with both end iterators also compares lengths, and records are compared by value,
    // since a grade may change a record behind the same pointer. Equal records leave the cards
    // alone; with three answers and one new grade, all three cards are rebuilt.
    if (std::equal(attempts.begin(), attempts.end(), shown_.begin(), shown_.end(), same)) return;
    shown_.clear();
    for (const auto* attempt : attempts) shown_.push_back(*attempt);
    clearLayout(*cards_);
    // shown_ is full before the first card is made, so later push_back calls cannot move the
    // elements the cards are built from.
    for (const auto& attempt : shown_) {
        auto* card = new MockAnswerCard(attempt);
        cards_->addWidget(card);
        card->show(); // the view may already be on screen
    }
}

} // namespace learnapp
