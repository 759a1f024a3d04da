/*
 * Shows one question from heading to submit button and stays with that question for its whole
 * life; another question needs a new card. There are two ways to update it: refresh() redraws
 * everything after a component change, while followDraft() runs on each edit and touches only the
 * input and the button. The same button submits first and then moves on, depending on whether the
 * practice session is submitted. When an answer becomes submitted, the card scrolls the button
 * back into view below the marking that has just appeared.
 */
#include "learnapp/screens/practice/question_card.hpp"

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/marking/stimuli_view.hpp"
#include "learnapp/screens/practice/answer_input.hpp"
#include "learnapp/screens/practice/marking_section.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QString tierWord(const std::optional<learnkit::CourseTier>& tier)
{
    // No tier is a valid case and is worded as a single common course. Any tier other than core
    // reads as Extended.
    if (!tier) return QStringLiteral("统一课程");
    return *tier == learnkit::CourseTier::core ? QStringLiteral("Core") : QStringLiteral("Extended");
}

QString curriculumCaption(const learnkit::CurriculumContext& context)
{
    // One arg() call: a record text holding "%2" must stay literal.
    return QStringLiteral("%1 · %2 · %3 · %4")
        .arg(QString::fromStdString(context.courseCode), QString::number(context.examYear), tierWord(context.tier),
             QString::fromStdString(context.quality));
}

bool isWritten(const learnkit::Question& question)
{
    return question.response && question.response->kind == learnkit::ResponseKind::written;
}

} // namespace

// The input and the marking section are built from question_, not from the parameter, which has
// been moved from by then. question_ must therefore stay declared before both of them.
QuestionCard::QuestionCard(const PracticeParts& parts, learnkit::Question question, QWidget* parent)
    : QWidget(parent), parts_(parts), question_(std::move(question)),
      chapter_(style::label("question.chapter", style::font(12, QFont::DemiBold), palette::accent())),
      position_(style::label("question.position", style::font(12), palette::muted())),
      input_(makeAnswerInput(parts_.practice, parts_.session, question_)),
      marking_(new MarkingSection(parts_.practice, parts_.records, parts_.ai, question_)),
      hint_(style::label("question.hint", style::font(12), palette::muted())),
      submit_(style::actionButton("question.submit", 24, 16))
{
    auto* header = new QHBoxLayout;
    header->addWidget(chapter_, 1);
    header->addWidget(position_);

    // The font size depends on the form: 17 for a written question, 25 for a choice or numeric
    // one.
    auto* prompt = style::label("question.prompt", style::font(isWritten(question_) ? 17 : 25, QFont::Medium), Qt::white, true);
    prompt->setText(QString::fromStdString(question_.prompt));
    prompt->setContentsMargins(0, 12, 0, 12);
    prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);

    connect(submit_, &QPushButton::clicked, this, &QuestionCard::submitOrNext);
    auto* submitRow = new QHBoxLayout;
    submitRow->addWidget(hint_);
    submitRow->addStretch(1);
    submitRow->addWidget(submit_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    column->addLayout(header);
    // The curriculum line and the stimuli are added only where the question has them. The question
    // never changes, so refresh() need not look at them again.
    if (question_.context) {
        auto* caption = style::label("question.curriculum", style::caption(), palette::muted(), true);
        caption->setText(curriculumCaption(*question_.context));
        column->addWidget(caption);
    }
    if (question_.generated && !question_.generated->stimuli.empty()) {
        auto* stimuli = new StimuliView(question_.generated->stimuli);
        stimuli->setObjectName("question.stimuli");
        column->addWidget(stimuli);
    }
    column->addWidget(prompt);
    column->addWidget(input_);
    column->addWidget(marking_);
    column->addLayout(submitRow);
    // A keystroke redraws only the answer and the button, never what reads the records.
    connect(&parts_.practice, &PracticeSessionController::draftChanged, this, &QuestionCard::followDraft);
    // Set before the first refresh(), so a card built for a question already submitted does not
    // count as newly submitted and does not scroll.
    shownSubmitted_ = parts_.practice.submitted();
    refresh();
}

void QuestionCard::refresh()
{
    const auto& chapters = parts_.selection.chapters();
    const auto chapter
        = std::find_if(chapters.begin(), chapters.end(), [&](const auto& c) { return c.id == question_.chapterID; });
    // A chapter missing from the current selection is shown by its bare id, so the heading is not
    // left empty.
    chapter_->setText(chapter == chapters.end() ? QString::fromStdString(question_.chapterID)
                                                : QString::fromStdString(chapter->subject) + QStringLiteral(" / ")
                                                      + QString::fromStdString(chapter->title));
    position_->setText(QStringLiteral("第 %1 题 · %2 · %3 分")
                           .arg(QString::number(parts_.views.displayedQuestionNumber()),
                                QString::fromStdString(question_.typeLabel()), QString::number(wholeNumber(question_.points))));

    input_->refresh();
    const bool submitted = parts_.practice.submitted();
    const bool busy = parts_.session.busy();
    marking_->setVisible(submitted);
    if (submitted) marking_->refresh();
    // Compares with the state drawn last, so the scroll happens once, on the step from unsubmitted
    // to submitted. Later refreshes find both true and leave the student's scroll position alone.
    if (submitted && !shownSubmitted_) revealNext();
    shownSubmitted_ = submitted;

    if (submitted)
        hint_->setText(QStringLiteral("答案已保存。准备好了就继续。"));
    else
        hint_->setText(question_.response ? QStringLiteral("完成作答后提交。") : QStringLiteral("选择一个答案，再提交。"));
    // Busy is tested first, so the loading text replaces both the submit and the next wording.
    submit_->setText(busy ? QStringLiteral("加载中…") : submitted ? QStringLiteral("下一道题") : QStringLiteral("提交答案"));
    enableSubmit();
}

// Takes the submitted state as unchanged: the marking, the hint and the button's wording wait for
// a full refresh().
void QuestionCard::followDraft()
{
    input_->refresh();
    enableSubmit();
}

void QuestionCard::enableSubmit()
{
    // After submission the button means next and needs no answer check; before it, canSubmit()
    // decides. A busy session disables it in both cases.
    submit_->setEnabled(!parts_.session.busy() && (parts_.practice.submitted() || parts_.practice.canSubmit()));
}

void QuestionCard::revealNext()
{
    // A zero timer puts the scroll off until control is back in the event loop, after refresh()
    // has finished. With the card as context, the call is dropped if the card is deleted first.
    QTimer::singleShot(0, this, [this] {
        // The marking has just appeared: lay it out first, so the button is where it will be.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Climbs to the nearest enclosing scroll area and stops there. A card that is in none
        // simply does not scroll.
        for (QWidget* above = parentWidget(); above; above = above->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(above)) {
                // The margin of 32 keeps some space above or below the button, so it does not end
                // up flush with the edge.
                scroll->ensureWidgetVisible(submit_, 0, 32);
                return;
            }
    });
}

// The state is read at the moment of the click and not taken from the button's text, so the action
// fits the session even if the wording has not been redrawn yet.
void QuestionCard::submitOrNext()
{
    if (parts_.practice.submitted())
        parts_.flow.next();
    else
        parts_.flow.submit();
}

} // namespace learnapp
