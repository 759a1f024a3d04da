/*
 * Builds the widget a student answers in, choosing option rows, a number field or a text editor
 * from the question's response. All three work the same way: an edit goes straight to the practice
 * controller through a setter, and refresh() reads the answer, the submitted state and the
 * session's busy flag back and redraws from them. The controller therefore holds the answer, and
 * the widgets can be thrown away and rebuilt without losing it. Each constructor ends with
 * refresh(), because the state-dependent looks are set nowhere else. The word counter at the end
 * serves the written form.
 */
#include "learnapp/screens/practice/answer_input.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <vector>

namespace learnapp {
namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// One option: letter, text and mark on a rounded row that is its own button.
class OptionRow final : public QAbstractButton {
public:
    // The labels and the mark are created without a parent; the layout installed on the row adopts
    // them, so the row deletes them with itself.
    OptionRow(std::int64_t index, const std::string& text) : mark_(new QWidget)
    {
        setObjectName("question.option");
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

        auto* letter = style::label("question.optionLetter", style::font(14, QFont::DemiBold));
        // The letter is counted on from A: index 0 gives A and index 3 gives D. This yields
        // letters for indexes 0 to 25.
        letter->setText(QString(QChar(static_cast<char16_t>(u'A' + index))));
        letter->setAlignment(Qt::AlignCenter);
        letter->setFixedSize(34, 34);
        letter->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;")
                                  .arg(palette::faded(palette::muted(), 0.12).name(QColor::HexArgb)));
        auto* body = style::label("question.optionText", style::font(17), Qt::white, true);
        body->setText(QString::fromStdString(text));
        // The mark is an empty widget that only reserves an 18 by 18 place in the layout.
        // paintEvent() draws the picture at that place.
        mark_->setObjectName("question.optionMark");
        mark_->setFixedSize(18, 18);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 18, 18, 18);
        row->setSpacing(18);
        row->addWidget(letter);
        row->addWidget(body, 1);
        row->addWidget(mark_);
    }

    // Only stores the look and asks for a repaint; nothing is drawn until paintEvent() runs. An
    // empty mark name gives a null pixmap, which the painter skips, so the reserved place stays
    // blank.
    void setLook(const QColor& fill, const QColor& outline, const QString& mark, const QColor& markColour)
    {
        fill_ = fill;
        outline_ = outline;
        // The pixmap does not tell which symbol it shows, so the name is kept beside it as a
        // dynamic property.
        mark_->setProperty("symbol", mark);
        markImage_ = mark.isEmpty() ? QPixmap() : icons::pixmap(mark, markColour, 18);
        update();
    }

protected:
    // Qt paints child widgets after their parent, so the letter and text land on top of this
    // background, and the mark shows through its empty placeholder.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintRounded(painter, rect(), fill_, outline_, 13);
        // Painted here rather than by the label: a disabled label would grey the mark out.
        painter.drawPixmap(mark_->geometry().topLeft(), markImage_);
    }

private:
    QWidget* mark_;
    QPixmap markImage_;
    QColor fill_;
    QColor outline_;
};

// Entry i of options_ is the row for question_.options[i], and the same i is what the controller
// receives as the choice. The order of the rows must therefore stay that of the question.
class ChoiceInput final : public AnswerInput {
public:
    ChoiceInput(PracticeSessionController& practice, const SessionLifecycle& session, const learnkit::Question& question)
        : practice_(practice), session_(session), question_(question)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        for (std::size_t i = 0; i < question_.options.size(); ++i) {
            const auto index = static_cast<std::int64_t>(i);
            auto* option = new OptionRow(index, question_.options[i]);
            // The index is captured by value because the loop variable is gone when the click
            // comes. The click does not restyle the row; the new choice shows at the next
            // refresh().
            connect(option, &QAbstractButton::clicked, this, [this, index] { practice_.setChoice(index); });
            column->addWidget(option);
            options_.push_back(option);
        }
        refresh();
    }

    // Example: after submission with option 1 chosen and option 2 correct, row 1 gets the cross
    // and the strong outline, row 2 gets the tick and the faint outline, and the others stay
    // plain. Before submission row 1 would carry the filled circle and row 2 would look like any
    // unchosen row.
    void refresh() override
    {
        const bool submitted = practice_.submitted();
        const auto& choice = practice_.choice();
        for (std::size_t i = 0; i < options_.size(); ++i) {
            const auto index = static_cast<std::int64_t>(i);
            const bool chosen = choice == index;
            // False for every row until submission, so the right answer cannot show early.
            const bool correct = submitted && index == question_.correctIndex;
            QColor fill = palette::faded(palette::canvas(), 0.65);
            if (correct)
                fill = palette::faded(palette::accent(), 0.1);
            else if (chosen)
                fill = palette::faded(palette::accent(), 0.06);
            // The outline follows the choice alone, so after submission the student's own row
            // still stands out from the correct one.
            const QColor outline = chosen ? palette::faded(palette::accent(), 0.7) : palette::faded(palette::muted(), 0.12);
            // The order matters: a correct row is caught first whether chosen or not, so the cross
            // in the next branch is reached only by a wrong choice.
            if (correct)
                options_[i]->setLook(fill, outline, QStringLiteral("checkmark.circle.fill"), palette::accent());
            else if (chosen && submitted)
                options_[i]->setLook(fill, outline, QStringLiteral("xmark.circle.fill"), palette::orange());
            else if (chosen)
                options_[i]->setLook(fill, outline, QStringLiteral("circle.inset.filled"), palette::accent());
            else
                options_[i]->setLook(fill, outline, {}, {});
            options_[i]->setEnabled(!submitted && !session_.busy());
        }
    }

private:
    PracticeSessionController& practice_;
    const SessionLifecycle& session_;
    learnkit::Question question_;
    std::vector<OptionRow*> options_;
};

// Reads question.response without testing it, so it may be built only for a question that has one;
// makeAnswerInput() sees to that. The question itself is not kept, as only its unit is needed.
class NumericInput final : public AnswerInput {
public:
    NumericInput(PracticeSessionController& practice, const SessionLifecycle& session, const learnkit::Question& question)
        : practice_(practice), session_(session), field_(new QLineEdit)
    {
        field_->setObjectName("question.numericAnswer");
        field_->setPlaceholderText(QStringLiteral("输入数字答案"));
        field_->setFont(style::font(13));
        field_->setMinimumHeight(28);
        // Locked after submission, the answer stays as readable as the written answer's saved text.
        field_->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: white; background-color: %1; border-color: %2; }")
                                  .arg(palette::faded(Qt::white, 0.05).name(QColor::HexArgb),
                                       palette::faded(Qt::white, 0.1).name(QColor::HexArgb)));
        // textEdited fires for the user's edits and not for setText(), so refresh() can fill the
        // field without writing back to the controller. The text is passed on as typed; no number
        // is parsed here.
        connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { practice_.setAnswerText(utf8(text)); });
        auto* unit = style::label("question.unit", style::font(13), palette::muted());
        unit->setText(QString::fromStdString(question.response->unit.value_or("")));

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(field_, 1);
        row->addWidget(unit);
        refresh();
    }

    void refresh() override
    {
        const auto text = QString::fromStdString(practice_.writtenAnswer());
        // setText() moves the cursor to the end. Leaving equal text alone lets the student type in
        // the middle: a 5 put into 12 gives 152, the controller returns the same 152, and the
        // cursor stays after the 5.
        if (field_->text() != text) field_->setText(text);
        // Disabling the whole widget disables the field with it, which brings in the disabled
        // style set in the constructor.
        setEnabled(!practice_.submitted() && !session_.busy());
    }

private:
    PracticeSessionController& practice_;
    const SessionLifecycle& session_;
    QLineEdit* field_;
};

// Holds both an editor and a read-only label for the same text. refresh() shows the editor before
// submission and the label after it, so the saved answer can still be selected and copied.
class WrittenInput final : public AnswerInput {
public:
    WrittenInput(PracticeSessionController& practice, const SessionLifecycle& session, const learnkit::Question& question)
        : practice_(practice), session_(session), editor_(new QPlainTextEdit),
          saved_(style::label("question.savedAnswer", style::font(16), Qt::white, true)),
          words_(style::label("question.wordCount", style::caption(), palette::muted()))
    {
        // Shared style for the editor and the saved text: %1 is the background colour and %2 the
        // padding, 8 for the editor and 12 for the label.
        const QString box
            = QStringLiteral("background-color: %1; color: white; border: none; border-radius: 10px; padding: %2px;");
        editor_->setObjectName("question.writtenAnswer");
        editor_->setFont(style::font(16));
        editor_->setMinimumHeight(200);
        editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(box.arg(palette::canvas().name()).arg(8)));
        // Unlike the number field's signal, textChanged also fires when refresh() calls
        // setPlainText(), and the controller then gets its own text back. The comparison in
        // refresh() stops this from going round.
        connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
            const auto text = utf8(editor_->toPlainText());
            practice_.setAnswerText(text);
        });
        saved_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        saved_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        saved_->setMinimumHeight(120);
        saved_->setStyleSheet(box.arg(palette::canvas().name()).arg(12));

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(editor_);
        column->addWidget(saved_);
        // Without generated data, or where drawing is not allowed, drawing_ stays null, and
        // refresh() tests for that.
        if (question.generated && question.generated->drawingAllowed) {
            drawing_ = new DrawingAnswerView(answerDrawing(practice_), false);
            drawing_->setObjectName("question.drawing");
            column->addWidget(drawing_);
        }
        column->addWidget(words_);
        refresh();
    }

    void refresh() override
    {
        const auto text = QString::fromStdString(practice_.writtenAnswer());
        const bool submitted = practice_.submitted();
        editor_->setVisible(!submitted);
        editor_->setEnabled(!session_.busy());
        // setPlainText() resets the cursor and the undo history, so it runs only when the
        // controller's text really differs from the editor's.
        if (editor_->toPlainText() != text) editor_->setPlainText(text);
        saved_->setVisible(submitted);
        saved_->setText(text);
        if (drawing_) drawing_->refresh(!submitted && !session_.busy());
        words_->setText(QStringLiteral("%1 words · 提交后保存，按分项评分细则批改").arg(wordCount(text)));
    }

private:
    PracticeSessionController& practice_;
    const SessionLifecycle& session_;
    QPlainTextEdit* editor_;
    QLabel* saved_;
    DrawingAnswerView* drawing_ = nullptr;
    QLabel* words_;
};

} // namespace

// The missing response must be tested first, since the next test dereferences it. Any kind other
// than numeric gets the written form. The widget comes back without a parent, so the caller has to
// put it into a layout or otherwise own it.
AnswerInput* makeAnswerInput(PracticeSessionController& practice, const SessionLifecycle& session,
                             const learnkit::Question& question)
{
    if (!question.response) return new ChoiceInput(practice, session, question);
    if (question.response->kind == learnkit::ResponseKind::numeric) return new NumericInput(practice, session, question);
    return new WrittenInput(practice, session, question);
}

// Counts the steps from a separator into a word, so runs of spaces count once: "ab  cd" gives 2.
// Empty text gives 0, a lone dash between spaces counts as a word, and Chinese text without spaces
// counts as one word.
int wordCount(const QString& text)
{
    // A character separates words when its first code point is white space (line breaks included).
    int count = 0;
    bool inWord = false;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0; start < text.size();) {
        // The finder returns -1 when there is no further boundary. Taking the end of the text
        // instead makes start move forward on each pass, so the loop ends.
        qsizetype end = characters.toNextBoundary();
        if (end < 0) end = text.size();
        // Converting to UCS-4 joins a surrogate pair into one code point, so a character outside
        // the basic plane is judged whole and not by half of it.
        const char32_t first = QStringView(text).mid(start, end - start).toUcs4().value(0);
        const bool separator = QChar::isSpace(first);
        if (!separator && !inWord) ++count;
        inWord = !separator;
        start = end;
    }
    return count;
}

} // namespace learnapp
