/*
 * Renders the grading history of an answer as read-only text. Under one heading, each revision
 * becomes a block with its time and mark change, then its note, then the criterion marks if it has
 * them. The blocks follow the order of the vector and nothing is sorted here, so the caller's
 * order is what the administrator reads.
 */
#include "learnapp/screens/review/answer_review_history.hpp"

#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnkit/support/numbers.hpp"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QString marksText(double marks) { return QString::fromStdString(learnkit::numbers::fixed(marks, 0)); }

QString criteriaLine(const std::vector<learnkit::CriterionAward>& awards)
{
    // Two awards, "a" with 2 and "b" with 3, read "a: 2 · b: 3". Joining puts the separator only
    // between parts, so a single award has none.
    QStringList parts;
    for (const auto& award : awards)
        parts << QString::fromStdString(award.criterionID) + QStringLiteral(": ") + QString::number(wholeNumber(award.marks));
    return parts.join(QStringLiteral(" · "));
}

QString revisionLine(const learnkit::GradeRevision& revision)
{
    // A revision without a previous mark is the step out of the ungraded state. It is shown in
    // words and not as 0, so "待批改 → 5" stays distinct from a mark raised from zero, "0 → 5".
    const QString previous = revision.previousMarks ? marksText(*revision.previousMarks) : QStringLiteral("待批改");
    return dateTimeText(revision.date, TimeStyle::shortened) + QStringLiteral(" · ") + previous + QStringLiteral(" → ")
           + marksText(revision.newMarks);
}

QWidget* revisionEntry(const learnkit::GradeRevision& revision)
{
    auto* entry = new QWidget;
    entry->setObjectName("review.revision");
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    style::addText(*column, "review.revisionLine", style::font(13), Qt::white, revisionLine(revision));
    style::addText(*column, "review.revisionNote", style::caption(), palette::muted(), QString::fromStdString(revision.note));
    // A revision that carries only a total has no criterion marks and gets no third line.
    if (revision.newCriteria)
        style::addText(*column, "review.revisionCriteria", style::caption(), Qt::white, criteriaLine(*revision.newCriteria));
    return entry;
}

} // namespace

QWidget* revisionHistory(const std::vector<learnkit::GradeRevision>& revisions)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    style::addText(*column, "review.historyHeading", style::headline(), Qt::white, QStringLiteral("评分修改历史"));
    for (const auto& revision : revisions) column->addWidget(revisionEntry(revision));
    return section;
}

} // namespace learnapp
