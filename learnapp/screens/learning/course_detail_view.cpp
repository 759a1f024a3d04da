#include "learnapp/screens/learning/course_detail_view.hpp"

#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/text_rows.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"
#include "learnapp/screens/learning/practice_recommendations_view.hpp"
#include "learnapp/screens/learning/study_date_text.hpp"
#include "learnkit/insights/course_trend.hpp"
#include "learnkit/insights/practice_planner.hpp"
#include "learnkit/insights/student_records.hpp"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValueAxis>

namespace learnapp {

using namespace learnkit;

namespace {

constexpr int trendHeight = 170;

QString tierWord(const StudyGoal& goal)
{
    if (!goal.tier) return QStringLiteral("无分层");
    return *goal.tier == CourseTier::extended ? QStringLiteral("Extended") : QStringLiteral("Core");
}

QWidget* chapterRow(const ChapterInsight& chapter, const QString& score)
{
    auto* row = new QWidget;
    row->setObjectName("detail.chapter");
    auto* title = style::label("detail.chapterTitle", style::font(13));
    title->setText(QString::fromStdString(chapter.title));
    auto* assessed = style::label("detail.chapterAssessed", style::caption(), palette::muted());
    assessed->setText(QStringLiteral("已测 %1 / %2 个考点").arg(chapter.assessed).arg(chapter.total));
    auto* texts = new QWidget;
    auto* column = style::column(texts, 5);
    column->addWidget(title);
    column->addWidget(assessed);
    auto* value = style::label("detail.chapterScore", style::font(13), chapter.percentage ? palette::accent() : palette::muted());
    value->setText(score);
    auto* outer = style::column(row, 8);
    outer->addWidget(style::row({texts, nullptr, value}));
    outer->addWidget(style::divider());
    return row;
}

} // namespace

CourseDetailView::CourseDetailView(StudentsController& students, std::string code, std::function<void()> close, QWidget* parent)
    : Card(palette::panel(), 12, parent), students_(students), code_(std::move(code)),
      title_(style::label("detail.title", style::title2())), content_(nullptr)
{
    setObjectName("detail");
    setFixedSize(800, 720);
    setOutline(palette::faded(Qt::white, 0.1));
    auto* closeButton = style::button("detail.close", style::ButtonStyle::bordered);
    closeButton->setText(QStringLiteral("关闭"));
    connect(closeButton, &QPushButton::clicked, this, std::move(close));

    auto* body = new QWidget;
    content_ = style::column(body, 20);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    column->addLayout(style::endsRow(title_, closeButton));
    column->addWidget(style::scrollArea("detail.scroll", body), 1);

    // Drawn at once: the sheet is placed as soon as it is made.
    (new VisibleRefresh(*this, "detail.refresh", [this] { refresh(); }))
        ->follow(students_, &StudentsController::changed)
        .drawNow();
    (new VisibleRefresh(*this, "detail.trendRefresh", [this] {
        drawTrend();
    }))->follow(students_, &StudentsController::courseTrendKnown);
}

void CourseDetailView::refresh()
{
    clearLayout(*content_);
    trendPlace_ = nullptr;
    const auto now = students_.now();
    const auto insight = students_.insight(code_, now);
    title_->setText(QString::fromStdString(insight ? insight->title : code_) + QStringLiteral(" · 累计掌握情况"));
    if (!insight) return;
    const auto student = students_.student();

    auto* score = style::label("detail.score", style::title(), palette::accent());
    score->setText(QString::fromStdString(students_.courseScoreText(*insight)));
    auto* evidence = style::label("detail.evidence", style::font(13), palette::muted());
    evidence->setText(insight->sufficient() ? QStringLiteral("范围已达到初步评级要求")
                                            : QStringLiteral("画像建立中 · 已测范围得分"));
    content_->addWidget(style::row({score, nullptr, evidence}));

    style::addText(
        *content_, "detail.summary", style::callout(), palette::muted(),
        QStringLiteral(
            "目标：2027 · %1 · %2 个章节。已测 %3 / %4 个考点；%5 道已评分独立作答，%6 道待批改，%7 次订正，%8 道作废。")
            .arg(tierWord(insight->goal))
            .arg(insight->goal.chapterIDs.size())
            .arg(insight->points.size())
            .arg(targetCount(insight->goal))
            .arg(insight->independentAnswers)
            .arg(insight->pending)
            .arg(insight->corrections)
            .arg(insight->voided));
    if (insight->unmapped >= 1)
        style::addText(*content_, "detail.unmapped", style::caption(), palette::orange(),
                       QStringLiteral("另有 %1 道已评分答案缺少可核验的细分考点或分项记录，保留历史，但尚未计入考点掌握分。")
                           .arg(insight->unmapped));
    if (!insight->sufficient())
        style::addText(*content_, "detail.requirement", style::caption(), palette::muted(),
                       QStringLiteral("初步评级需要至少二十道已评分独立作答、三个学习日、六成目标考点覆盖，且每个目标章节都有证据"
                                      "。当前数值仅描述已测范围。"));

    content_->addWidget(style::heading("detail.trendHeading", QStringLiteral("最近三十天 · 当时已知的掌握分")));
    auto* trend = new QWidget;
    trendPlace_ = style::column(trend, 0);
    content_->addWidget(trend);
    drawTrend();

    content_->addWidget(style::heading("detail.chaptersHeading", QStringLiteral("章节表现")));
    for (const auto& chapter : insight->chapters)
        content_->addWidget(chapterRow(chapter, QString::fromStdString(students_.scoreText(chapter.percentage))));

    auto* recommendations = new PracticeRecommendationsView(students_);
    recommendations->display(PracticePlanner::recommendations(*insight, now));
    content_->addWidget(recommendations);

    content_->addWidget(style::heading("detail.mocksHeading", QStringLiteral("完整模拟考试 · 单独统计")));
    if (insight->mockScores.empty())
        style::addText(*content_, "detail.noMocks", style::font(13), palette::muted(),
                       QStringLiteral("尚无已交卷的模拟考试记录。"));
    if (!insight->mockScores.empty()) {
        std::vector<TextRows::Row> rows;
        rows.reserve(insight->mockScores.size());
        for (const auto& mock : insight->mockScores)
            rows.push_back({QString::fromStdString(mock.component),
                            {studyDateText(mock.date, student.timeZoneID),
                             mock.abandoned ? QStringLiteral("中断 / 已放弃")
                                            : QString::fromStdString(students_.scoreText(mock.percentage))}});
        auto* mocks = new TextRows(style::callout(), 12, content_->spacing());
        mocks->setObjectName("detail.mocks");
        style::setTextColour(mocks, Qt::white);
        mocks->display(std::move(rows));
        content_->addWidget(mocks);
    }
    style::addText(*content_, "detail.method", style::caption(), palette::muted(),
                   QStringLiteral("累计分先计算各考点最近五次独立新题，再按考点和章节汇总。越近的记录权重越高；旧记录继续保存。考"
                                  "试目标可在管理员设置中调整。"));
}

void CourseDetailView::drawTrend()
{
    if (!trendPlace_) return;
    clearLayout(*trendPlace_);
    if (const auto trend = students_.knownCourseTrend(code_, students_.now())) {
        trendPlace_->addWidget(trendChart(*trend));
        return;
    }
    // The chart's room, kept empty while the trend is computed.
    auto* pending = new QWidget;
    pending->setObjectName("detail.trendPending");
    pending->setFixedHeight(trendHeight);
    trendPlace_->addWidget(pending);
}

QWidget* CourseDetailView::trendChart(const std::vector<TrendPoint>& trend) const
{
    const auto now = students_.now();
    const auto student = students_.student();
    if (trend.empty()) return style::note("detail.noTrend", QStringLiteral("有可归属考点的有效评分后显示趋势，休息日不记零分。"));

    // x counts days back from today in the student's calendar, so the labels are the student's days.
    const auto calendar = student.calendar();
    const auto today = calendar.startOfDay(now);
    auto* line = new QLineSeries;
    auto* points = new QScatterSeries;
    for (auto* series : {static_cast<QXYSeries*>(line), static_cast<QXYSeries*>(points)}) series->setColor(palette::accent());
    points->setMarkerSize(7);
    points->setBorderColor(palette::accent());
    for (const auto& point : trend) {
        const double x = calendar.daysBetween(today, point.day);
        line->append(x, point.score);
        points->append(x, point.score);
    }
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    // Qt's default margins leave the plot a third of the view's height.
    chart->setMargins(QMargins(0, 4, 8, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->addSeries(line);
    chart->addSeries(points);
    auto* days = new QCategoryAxis;
    days->setTitleText(QStringLiteral("日期"));
    days->setRange(-29.5, 0.5);
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int offset = -28; offset <= 0; offset += 7)
        days->append(QString::fromStdString(calendar.format(calendar.addingDays(today, offset), "M/d", "en_US_POSIX")), offset);
    auto* scores = new QValueAxis;
    scores->setTitleText(QStringLiteral("分数"));
    scores->setRange(0, 100);
    for (auto* axis : {static_cast<QAbstractAxis*>(days), static_cast<QAbstractAxis*>(scores)}) {
        axis->setLabelsColor(palette::muted());
        axis->setTitleBrush(palette::muted());
    }
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(scores, Qt::AlignLeft);
    for (auto* series : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(points)}) {
        series->attachAxis(days);
        series->attachAxis(scores);
    }
    auto* view = new QChartView(chart);
    view->setObjectName("detail.trend");
    view->setFixedHeight(trendHeight);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setProperty("points", static_cast<int>(trend.size()));
    return view;
}

} // namespace learnapp
