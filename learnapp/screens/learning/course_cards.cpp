#include "learnapp/screens/learning/course_cards.hpp"

#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/learning/progress_bar.hpp"
#include "learnkit/insights/student_records.hpp"
#include "learnkit/support/numbers.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

using namespace learnkit;

CourseCards::CourseCards(ScoreText scoreText, std::function<void(const std::string&)> open, QWidget* parent)
    : QWidget(parent), scoreText_(std::move(scoreText)), open_(std::move(open)), grid_(new QGridLayout(this))
{
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setVerticalSpacing(12);
}

void CourseCards::display(const std::vector<CourseInsight>& insights)
{
    std::vector<std::string> codes;
    codes.reserve(insights.size());
    for (const auto& insight : insights) codes.push_back(insight.goal.courseCode);
    // Made and filled while hidden, new cards come up together in this turn: added to a shown widget,
    // each would be shown on a later one, moving what lies below while the student may be pointing at it.
    const bool remade = codes != codes_;
    const bool shown = remade && isVisible();
    if (remade) {
        if (shown) hide();
        clearLayout(*grid_);
        cards_.clear();
        for (std::size_t i = 0; i < insights.size(); ++i) cards_.push_back(make(i));
        codes_ = std::move(codes);
    }
    for (std::size_t i = 0; i < insights.size(); ++i) fill(cards_[i], insights[i]);
    if (shown) show();
    // What lies below moves with the cards' height: laid out now, the screen is painted, and met by
    // the student, only where it ends (a scroll area otherwise takes a turn more to size its page).
    if (isVisible()) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

CourseCards::Shown CourseCards::make(std::size_t index)
{
    auto* button = style::plainButton("overview.course", Qt::white, style::font(11));
    button->setText({});
    auto* card = new Card(palette::panel(), 14);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(9);
    Shown shown{button, card, style::heading("overview.courseTitle", {}), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    auto* chevron = style::label("overview.courseChevron", style::font(13), palette::muted());
    chevron->setText(QStringLiteral("›"));
    column->addWidget(style::row({shown.title, nullptr, chevron}));
    shown.score = style::label("overview.courseScore", style::font(24, QFont::DemiBold), palette::accent());
    column->addWidget(shown.score);
    shown.evidence = style::addText(*column, "overview.courseEvidence", style::caption(), palette::muted(), {});
    shown.coverage = style::progressBar("overview.courseCoverage");
    column->addWidget(shown.coverage);
    shown.coverageText = style::addText(*column, "overview.courseCoverageText", style::caption(), palette::muted(), {});
    shown.answers = style::addText(*column, "overview.courseAnswers", style::caption(), palette::muted(), {});
    shown.provisional = style::addText(*column, "overview.courseProvisional", style::caption(), palette::orange(),
                                       QStringLiteral("含 AI 暂定评分，管理员可复核"));
    for (auto* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* holder = new QVBoxLayout(button);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(card);
    // The cards of a row share its height and its top edge.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(button, &QPushButton::clicked, this,
            [this, button] { open_(button->property("courseCode").toString().toStdString()); });
    grid_->addWidget(button, static_cast<int>(index / 2), static_cast<int>(index % 2));
    return shown;
}

void CourseCards::fill(Shown& shown, const CourseInsight& insight)
{
    shown.button->setProperty("courseCode", QString::fromStdString(insight.goal.courseCode));
    shown.title->setText(QString::fromStdString(insight.title));
    shown.score->setText(QString::fromStdString(scoreText_(insight)));
    shown.evidence->setText(insight.sufficient() ? QStringLiteral("范围已达到初步评级要求")
                                                 : QStringLiteral("画像建立中 · 已测范围得分"));
    setProgress(*shown.coverage, static_cast<int>(insight.coverage() * 1000), 1000);
    shown.coverageText->setText(QStringLiteral("已测 %1 / %2 个考点 · %3% 覆盖")
                                    .arg(insight.points.size())
                                    .arg(targetCount(insight.goal))
                                    .arg(QString::fromStdString(numbers::fixed(insight.coverage() * 100, 0))));
    shown.answers->setText(
        QStringLiteral("%1 道已评分独立作答 · %2 道待批改").arg(insight.independentAnswers).arg(insight.pending));
    shown.provisional->setVisible(insight.provisional);
    shown.button->setMinimumHeight(shown.card->sizeHint().height());
}

} // namespace learnapp
