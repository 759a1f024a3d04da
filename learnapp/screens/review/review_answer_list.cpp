/*
 * Turns the reviewable answers into picker rows and translates between rows and answer ids. Row 0
 * is the entry without an id and the answers start at row 1, so three answers make four rows. The
 * view remembers an id and asks for its row after each show(), because a row number can shift when
 * the list changes.
 */
#include "learnapp/screens/review/review_answer_list.hpp"

#include "learnapp/screens/common/date_text.hpp"
#include "learnkit/support/text.hpp"

namespace learnapp {

namespace {

constexpr std::size_t titleGraphemes = 32;

// The question as the administrator knows it: the start of its text on one line; its chapter only
// when the answer kept no question.
QString answerTitle(const learnkit::Attempt& answer)
{
    if (!answer.questionSnapshot) return QString::fromStdString(answer.chapterID);
    // simplified() turns each run of whitespace, line breaks included, into one space, so a prompt
    // of several lines fits one row.
    const auto line = QString::fromStdString(answer.questionSnapshot->prompt).simplified().toStdString();
    auto title = learnkit::text::graphemePrefix(line, titleGraphemes);
    // Both sizes count bytes, and the title is a prefix of the line, so it is shorter exactly when
    // something was cut. A prompt of 32 graphemes or fewer gets no ellipsis.
    if (title.size() < line.size()) title = learnkit::text::trimmed(title) + "…";
    return QString::fromStdString(title);
}

} // namespace

ReviewAnswerList::ReviewAnswerList(QObject* parent) : KeyedRowsModel(parent)
{
    update({{std::nullopt, QStringLiteral("请选择")}});
}

void ReviewAnswerList::show(const std::vector<const learnkit::Attempt*>& answers)
{
    std::vector<ReviewAnswerEntry> entries{{std::nullopt, QStringLiteral("请选择")}};
    for (const auto* answer : answers)
        entries.push_back(
            {answer->id, answerTitle(*answer) + QStringLiteral(" · ") + dateTimeText(answer->date, TimeStyle::shortened)});
    update(std::move(entries));
}

int ReviewAnswerList::rowOf(const learnkit::Uuid& id) const
{
    for (std::size_t i = 0; i < rows().size(); ++i)
        if (rows()[i].id == id) return static_cast<int>(i);
    return -1;
}

std::optional<learnkit::Uuid> ReviewAnswerList::answerAt(int row) const
{
    // A combo box with nothing selected reports -1, which ends here as no answer.
    if (row < 0 || row >= rowCount()) return std::nullopt;
    return rows()[static_cast<std::size_t>(row)].id;
}

QVariant ReviewAnswerList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return rowAt(index).text;
}

std::string ReviewAnswerList::keyOf(const ReviewAnswerEntry& entry) const
{
    return entry.id ? entry.id->string() : std::string();
}

} // namespace learnapp
