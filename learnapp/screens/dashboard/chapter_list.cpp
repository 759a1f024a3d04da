/*
 * Shows the selection controller's chapters as groups of checkable rows, one group per subject.
 * refresh() reads the chapters into entries, rebuilds the groups if the entries differ from
 * shown_, then sets each row's check state from the selected ids. A click goes the other way,
 * through toggle() to the controller, and leaves the row's own state alone, so the mark moves when
 * refresh() next runs. The list stays empty until the first refresh().
 */
#include "learnapp/screens/dashboard/chapter_list.hpp"

#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <map>

namespace learnapp {

// A rounded row that shows whether its chapter is selected. A press asks for the switch; the check
// mark only follows the selection it is given.
class ChapterRow final : public QAbstractButton {
public:
    explicit ChapterRow(const QString& title)
        : checked_(icons::symbol("dashboard.chapterChecked", "checkmark.square.fill", palette::accent(), 20)),
          unchecked_(icons::symbol("dashboard.chapterUnchecked", "square", palette::muted(), 20))
    {
        setObjectName("dashboard.chapter");
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Children take their text role from this background role: as a button's, their colours would
        // be ignored for the button text colour.
        setBackgroundRole(QPalette::Window);
        auto* name = style::label("dashboard.chapterTitle", style::font(14), Qt::white, true);
        name->setText(title);
        auto* kind = style::label("dashboard.chapterKind", style::font(11), palette::muted());
        kind->setText(QStringLiteral("章节练习"));

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(13);
        row->addWidget(checked_);
        row->addWidget(unchecked_);
        row->addWidget(name, 1);
        row->addWidget(kind);
        connect(this, &QAbstractButton::toggled, this, &ChapterRow::showMark);
        // A new button is unchecked and toggled is emitted only on a change, so the first mark is
        // set by hand; otherwise neither icon would be hidden.
        showMark(false);
    }

    // All four size queries go to the layout, so the row is as tall as its labels need at the
    // given width.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // Only the background is drawn here: the icons and labels are child widgets and paint
    // themselves over it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintRounded(painter, rect(), palette::faded(palette::canvas(), 0.65), Qt::transparent, 10);
    }
    // The selection, not the press, decides the mark.
    void nextCheckState() override {}

private:
    void showMark(bool selected)
    {
        checked_->setVisible(selected);
        unchecked_->setVisible(!selected);
    }

    QWidget* checked_;
    QWidget* unchecked_;
};

namespace {

// The topics of the course unit a curriculum chapter stands for.
std::optional<std::string> unitDetail(const learnkit::CambridgeCourse& course, const std::string& chapterID)
{
    for (const auto& unit : course.units) {
        // The id is built from each unit and compared, so chapterID never has to be taken apart. A
        // unit without topics gives an empty string, which still counts as a detail; an unmatched
        // chapter gives nullopt and gets no line under its row.
        if (learnkit::CambridgeCurriculum::chapterID(course.id, unit.id) != chapterID) continue;
        std::string joined;
        for (const auto& topic : unit.topics) joined += (joined.empty() ? "" : " · ") + topic;
        return joined;
    }
    return std::nullopt;
}

} // namespace

ChapterList::ChapterList(CourseSelectionController& selection, QWidget* parent)
    : QWidget(parent), selection_(selection), groups_(style::column(this, 18))
{
    setObjectName("dashboard.chapters");
}

std::vector<ChapterList::Entry> ChapterList::entries() const
{
    // With a null course the details stay unset, so the rows of any other question source have no
    // topics under them.
    const auto* course = selection_.usingCambridge() ? selection_.course() : nullptr;
    std::vector<Entry> result;
    for (const auto& chapter : selection_.chapters()) {
        result.push_back({chapter.id, chapter.subject, chapter.title, std::nullopt});
        if (course) result.back().detail = unitDetail(*course, chapter.id);
    }
    return result;
}

void ChapterList::refresh()
{
    auto current = entries();
    std::vector<QWidget*> added;
    // The comparison covers order as well as contents, so reordered chapters are rebuilt too. On a
    // rebuild, current is moved from and must not be read afterwards.
    if (current != shown_) added = rebuild(std::move(current));
    const auto& selected = selection_.selected();
    // setChecked() emits toggled, which moves the mark, but not clicked, so this does not run back
    // into toggle().
    for (const auto& [id, row] : rows_) row->setChecked(selected.contains(id));
    // Shown once marked: a row on screen lays itself out again at each change of its mark.
    for (QWidget* group : added) group->show(); // the list may already be on screen
}

std::vector<QWidget*> ChapterList::rebuild(std::vector<Entry> entries)
{
    // takeAt() gives up the layout item but does not delete its widget, so both are deleted here.
    // The rows go with their group, which leaves the pointers in rows_ dangling until it is
    // cleared below.
    while (auto* item = groups_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    rows_.clear();
    shown_ = std::move(entries);

    // Subjects in plain string order, chapters in the source's order within each.
    std::map<std::string, std::vector<const Entry*>> bySubject;
    // These pointers lead into shown_, so it has to be filled first and left unchanged until the
    // groups are built.
    for (const auto& entry : shown_) bySubject[entry.subject].push_back(&entry);
    std::vector<QWidget*> added;
    for (const auto& [subject, members] : bySubject) {
        added.push_back(group(subject, members));
        groups_->addWidget(added.back());
    }
    return added;
}

QWidget* ChapterList::group(const std::string& subject, const std::vector<const Entry*>& members)
{
    auto* heading = style::label("dashboard.subject", style::font(11, QFont::Bold), palette::muted());
    heading->setText(QString::fromStdString(subject).toUpper());

    auto* widget = new QWidget;
    widget->setObjectName("dashboard.subjectGroup");
    auto* column = style::column(widget, 10);
    column->addWidget(heading);
    for (const Entry* entry : members) {
        auto* row = new ChapterRow(QString::fromStdString(entry->title));
        row->setProperty("chapterID", QString::fromStdString(entry->id));
        // The handler keeps its own copy of the id, because entry points into shown_, which the
        // next rebuild replaces.
        connect(row, &QAbstractButton::clicked, this, [this, id = entry->id] { toggle(id); });
        column->addWidget(row);
        rows_.emplace_back(entry->id, row);
        if (!entry->detail) continue;
        auto* detail = style::label("dashboard.unitDetail", style::font(11), palette::muted(), true);
        detail->setText(QString::fromStdString(*entry->detail));
        // The row's margin of 14, its icon of 20 and the spacing of 13 make 47, so 48 starts the
        // topics about where the title starts.
        detail->setContentsMargins(48, 0, 0, 0);
        column->addWidget(detail);
    }
    return widget;
}

void ChapterList::toggle(const std::string& chapterID) { selection_.toggleChapter(chapterID); }

} // namespace learnapp
