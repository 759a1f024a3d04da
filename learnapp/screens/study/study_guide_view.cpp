/*
 * Builds the guide sheet once in the constructor and fills its card column in refresh(). The
 * section names handed in become the picker's texts and are also the keys passed to
 * studyGuideCards(), so a click only has to store the segment's text in section_ and call
 * refresh(). Changes in the student views lead to the same refresh(). It compares section and
 * weekend setting with drawn_ and leaves the column alone when both are the same.
 */
#include "learnapp/screens/study/study_guide_view.hpp"

#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/link_opener.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/segmented_picker.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/study/study_guide_cards.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {
namespace {

// The outside guidance report on planning, monitoring and reflecting on learning.
const char* const guidanceAddress
    = "https://educationendowmentfoundation.org.uk/education-evidence/guidance-reports/metacognition";

// The segments share one object name, so only their text tells them apart; the click handler in
// the constructor relies on that text.
std::vector<SegmentedPicker::Segment> segments(const std::vector<QString>& sections)
{
    std::vector<SegmentedPicker::Segment> result;
    result.reserve(sections.size());
    for (const auto& name : sections) result.push_back({"guide.section", name});
    return result;
}

// The click handler holds navigation by reference, so the controller must outlive the link. The
// connection itself ends when the link is destroyed.
QWidget* closingLink(NavigationController& navigation)
{
    auto* link = style::plainButton("guide.link", palette::muted(), style::caption());
    link->setText(QStringLiteral("参考：EEF 学习计划、监控与反思指导"));
    link->setCursor(Qt::PointingHandCursor);
    QObject::connect(link, &QPushButton::clicked, [&navigation] { openLink(navigation, QString::fromLatin1(guidanceAddress)); });
    return link;
}

} // namespace

// The sections parameter is already moved from when the picker is made, so segments() reads the
// member sections_. This works because the header declares sections_ before picker_, and members
// are initialised in declaration order.
StudyGuideView::StudyGuideView(NavigationController& navigation, const CurrentStudentViews& views, QString section,
                               std::vector<QString> sections, QWidget* parent)
    : Card(palette::canvas(), 12, parent), navigation_(navigation), views_(views), section_(std::move(section)),
      sections_(std::move(sections)),
      picker_(new SegmentedPicker("guide.sections", QStringLiteral("指南内容"), segments(sections_))), content_(nullptr)
{
    setObjectName("guide");
    setFixedSize(900, 690);
    setOutline(palette::faded(Qt::white, 0.1));

    auto* title = style::label("guide.title", style::title2());
    title->setText(QStringLiteral("学习使用指南"));
    auto* subtitle = style::label("guide.subtitle", style::caption(), palette::muted());
    subtitle->setText(QStringLiteral("每日小卷 → 找到问题 → 针对性练习 → 每周模拟"));
    auto* titles = new QWidget;
    auto* titleColumn = style::column(titles, 5);
    titleColumn->addWidget(title);
    titleColumn->addWidget(subtitle);
    auto* close = style::button("guide.close", style::ButtonStyle::bordered);
    close->setText(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, [this] { navigation_.dismiss(NavigationController::Sheet::studyGuide); });

    // The picker takes an index: the third name gives 2, and a name not in the list gives -1.
    // section_ keeps the unknown name, so refresh() still passes it to studyGuideCards().
    const auto found = std::find(sections_.begin(), sections_.end(), section_);
    picker_->setCurrent(found == sections_.end() ? -1 : static_cast<int>(found - sections_.begin()));
    for (auto* segment : picker_->findChildren<QAbstractButton*>())
        connect(segment, &QAbstractButton::clicked, this, [this, segment] {
            section_ = segment->text();
            refresh();
        });

    // content_ is null until this point and refresh() dereferences it, so the column has to exist
    // before refresh() is hooked up at the end of the constructor.
    auto* body = new QWidget;
    content_ = style::column(body, 16);
    content_->setContentsMargins(0, 8, 0, 8);
    auto* scroll = style::scrollArea("guide.scroll", body);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    column->addLayout(style::endsRow(titles, close));
    column->addWidget(picker_);
    column->addWidget(scroll, 1);

    (new VisibleRefresh(*this, "guide.refresh", [this] { refresh(); }))
        ->followTurns((new TurnChanges(this))->follow(views_, &CurrentStudentViews::changed), &TurnChanges::changed)
        .drawNow();
}

QWidget* StudyGuideView::card(const QString& title, const QString& body)
{
    auto* card = new Card(palette::panel(), 12);
    card->setObjectName("guide.card");
    auto* heading = style::label("guide.cardTitle", style::headline(), palette::accent(), true);
    heading->setText(title);
    // Rich text only for the line spacing; the body is escaped, so it still reads literally.
    auto* text = style::label("guide.cardBody", style::font(15), Qt::white, true);
    text->setTextFormat(Qt::RichText);
    // Escaping comes before the line breaks are put in; the other way round the <br> tags would be
    // escaped and shown as text. For example, "a<b", a newline and "c" become "a&lt;b<br>c".
    text->setText(QStringLiteral("<div style=\"line-height: 133%;\">%1</div>")
                      .arg(body.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* column = style::column(card, 10);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(heading);
    column->addWidget(text);
    return card;
}

void StudyGuideView::refresh()
{
    // Redrawn only when what it shows changed, so the reader's scroll position and selection stay.
    const bool weekend = views_.student().weekendReplacesDaily();
    // drawn_ is empty before the first call and an empty optional equals no pair, so the first
    // call gets past this check.
    if (drawn_ == std::pair(section_, weekend)) return;
    drawn_ = std::pair(section_, weekend);
    // The link and the closing note sit in the same column as the cards, so they are made again
    // after each clearing.
    clearLayout(*content_);
    for (const auto& [title, body] : studyGuideCards(section_, weekend)) content_->addWidget(card(title, body));
    auto* link = closingLink(navigation_);
    content_->addWidget(style::row({link, nullptr}));
    style::addText(
        *content_, "guide.note", style::caption(), palette::muted(),
        QStringLiteral(
            "本页时间安排是可调整的使用示例，不保证特定提分幅度。软件帮助发现问题，教材学习、教师讲解和认真订正仍然必要。"));
}

} // namespace learnapp
