// How the screens lay out on a real X server: bars that show what they measure, controls that do
// not move under the pointer, panels that show all of themselves, sheets shaped like the others.
#include "learnapp/shell/root_view.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/question_fixtures.hpp"
#include "support/readable_screen.hpp"
#include "support/screenshots.hpp"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>

namespace {

using namespace testsupport;
using learnapp::AppModel;

// The pixels of `image` close to `colour`.
int pixelsLike(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences, and it has to stay below
            // 40. Against (200, 0, 0), the pixel (190, 10, 10) is 30 away and counts, while (180,
            // 10, 10) is 40 away and does not. Slight blending at edges is thus tolerated.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue())
                < 40)
                ++count;
        }
    return count;
}

// `widget`'s area in `ancestor`'s coordinates.
QRect areaIn(const QWidget& widget, const QWidget& ancestor) { return {widget.mapTo(&ancestor, QPoint(0, 0)), widget.size()}; }

class ScreenLayoutTest : public ScreenTest {
protected:
    // Called by the tests rather than the constructor, so that a test can prepare the model first
    // and choose the window size.
    void show(QSize size = {1180, 830})
    {
        root.resize(size);
        root.show();
        settle();
    }
    // The phase changes at this moment, with no time counted.
    void enter(learnkit::StudyPhase phase)
    {
        model->practice().setStudyPhase(phase, model->views().now(), model->practice().phaseUptime());
        settle();
    }
    // Scrolls `area` so that `name` is in view.
    void scrollTo(const char* area, const char* name)
    {
        find<QScrollArea>(root, area)->ensureWidgetVisible(find<QWidget>(root, name), 0, 40);
        settle();
    }

    learnapp::RootView root{*model};
};

TEST_F(ScreenLayoutTest, ProgressBarsAtNothingShowAnEmptyDarkTrack)
{
    show();
    scrollTo("dashboard.scroll", "overview.progressBar");
    const auto bars = all<QProgressBar>(root, "overview.progressBar");
    // Without this an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(bars.empty());
    saveScreenshot(root, "dashboard-progress-at-zero");
    for (auto* bar : bars) {
        ASSERT_EQ(bar->value(), 0);
        // Grabbed from the root rather than the bar alone, so the picture includes whatever shows
        // through the bar from behind.
        const QImage image = root.grab(areaIn(*bar, root)).toImage();
        EXPECT_EQ(pixelsLike(image, learnapp::palette::accent()), 0) << "no fill at 0 %";
        EXPECT_EQ(pixelsLike(image, Qt::white), 0) << "no light track on the dark screen";
    }
}

TEST_F(ScreenLayoutTest, CourseCardsOfARowShareTheirTopAndHeight)
{
    show();
    scrollTo("dashboard.scroll", "overview.course");
    const auto cards = all<QWidget>(root, "overview.course");
    ASSERT_GE(cards.size(), 2u);
    saveScreenshot(root, "dashboard-course-cards");
    // Cards are compared in pairs, as two share a row: 0 with 1, then 2 with 3. With five cards
    // the loop ends after those pairs, because the last card has no neighbour.
    for (std::size_t i = 0; i + 1 < cards.size(); i += 2) {
        EXPECT_EQ(cards[i]->y(), cards[i + 1]->y()) << i;
        EXPECT_EQ(cards[i]->height(), cards[i + 1]->height()) << i;
    }
}

TEST_F(ScreenLayoutTest, TheReviewSheetsBottomBarStaysPutWhenTheErrorLineAppears)
{
    learnkit::SessionRecord session({"c1"}, "内置演示题库", "focus", std::nullopt);
    // The session is given an end ten minutes after its start and the current student's id, and
    // the attempt refers to it by `session.id`, so the records fit together.
    session.endedAt = session.startedAt + 600;
    session.studentID = model->views().student().id;
    model->records().change([&](learnapp::RecordsEdit& s) {
        s.sessions.push_back(session);
        s.attempts.push_back(learnkit::Attempt::typed(session.id, generatedQuestion(), "17", learnkit::Date(1000)));
    });
    show();
    present(AppModel::Sheet::review);
    find<QComboBox>(root, "review.picker")->setCurrentIndex(1);
    settle();
    auto* save = find<QPushButton>(root, "review.save");
    const QRect before = areaIn(*save, root);
    saveScreenshot(root, "review-before-error");

    click(root, "review.save"); // nothing entered
    spin(100);
    // The error line must really have appeared, otherwise an unmoved button would prove nothing.
    ASSERT_FALSE(text(root, "review.error").isEmpty());
    saveScreenshot(root, "review-with-error");
    EXPECT_EQ(areaIn(*save, root), before);
    const auto* error = find<QLabel>(root, "review.error");
    EXPECT_TRUE(root.rect().contains(areaIn(*error, root)));
    // The visible region shrinks when a parent clips the label, so it equals the full rectangle
    // only when the whole error line can be seen.
    EXPECT_EQ(error->visibleRegion().boundingRect(), error->rect());
}

TEST_F(ScreenLayoutTest, TheScorePanelShowsAllOfItselfWithNineChaptersAt1080p)
{
    std::set<std::string> chapters;
    for (const auto& chapter : model->selection().chapters())
        if (chapters.size() < 9) chapters.insert(chapter.id);
    // The loop above stops at nine, so this fails only when the model offers fewer than nine
    // different chapters.
    ASSERT_EQ(chapters.size(), 9u);
    model->selection().chooseChapters(chapters);
    openSession(choiceQuestion());
    show({1920, 1080});
    const auto& practice = *find<QWidget>(root, "root.practice");
    auto* column = find<QScrollArea>(practice, "practice.scoreColumn");
    saveScreenshot(root, "score-panel-1080p-nine-chapters");
    // A scroll bar whose maximum is 0 has nowhere to go: the content fits in the viewport.
    EXPECT_EQ(column->verticalScrollBar()->maximum(), 0) << "the panel needs scrolling";

    auto* note = find<QLabel>(practice, "practice.note");
    // A wrapped label needs more height the narrower it is, so its height is held against what its
    // text needs at the present width.
    EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the note is cut";
    EXPECT_TRUE(column->viewport()->rect().contains(areaIn(*note, *column->viewport())));
    const auto* panel = note->parentWidget();
    // bottom() is the last row inside a rectangle, top + height - 1. In a viewport 900 pixels high
    // the panel may therefore end at row 899 at most.
    EXPECT_LT(areaIn(*panel, *column->viewport()).bottom(), column->viewport()->height()) << "the panel's end shows";
}

TEST_F(ScreenLayoutTest, AfterSubmittingALongQuestionTheViewScrollsToTheNextButton)
{
    auto question = choiceQuestion();
    question.prompt = std::string(40, 'x');
    // Twelve further lines make the question taller than the window, so the button can come into
    // view only by scrolling.
    for (int i = 0; i < 12; ++i) question.prompt += "\n这一行让题干变长，长到提交后的按钮落在窗口之外。";
    openSession(question);
    enter(learnkit::StudyPhase::answering);
    show();
    model->practice().setChoice(0);
    AppModelTestBed::setSubmitted(*model, true);
    enter(learnkit::StudyPhase::reviewing);

    const auto& practice = *find<QWidget>(root, "root.practice");
    auto* column = find<QScrollArea>(practice, "practice.questionColumn");
    auto* next = find<QPushButton>(practice, "question.submit");
    // The submit button is used again after submitting and now reads as the button for the next
    // question, so it is found under its old name.
    ASSERT_EQ(next->text(), "下一道题");
    // The scrolling may follow only after the new layout, so the position is polled instead of
    // being read once.
    EXPECT_TRUE(waitUntil([&] { return column->viewport()->rect().contains(areaIn(*next, *column->viewport())); }))
        << "the button stays below the fold";
    saveScreenshot(root, "long-question-submitted");
}

TEST_F(ScreenLayoutTest, TheCloudSheetIsRoundedWithItsScrollBarInsideLikeTheOtherSheets)
{
    show();
    model->cloud().openCloudAccount();
    settle();
    const QWidget* sheet = root.sheets().currentSheet();
    ASSERT_NE(sheet, nullptr);
    saveScreenshot(root, "cloud-sheet");
    const QImage image = root.grab().toImage();
    const QPoint corner = sheet->geometry().topLeft();
    // Taken in the middle of the top edge, six pixels down, where the sheet shows its own fill.
    // The pixel just inside the corner has to differ from it, because a rounded corner lets the
    // background through. The sheet's geometry is used as root coordinates, which holds while its
    // parent starts at the root's origin.
    const QColor fill = image.pixelColor(sheet->geometry().center().x(), corner.y() + 6);
    EXPECT_NE(image.pixelColor(corner + QPoint(1, 1)), fill) << "a square corner";

    auto* scroll = find<QScrollArea>(*sheet, "cloud.scroll");
    const QRect bar = areaIn(*scroll->verticalScrollBar(), *sheet);
    // The bar is there only when the content is taller than the sheet; without it there is nothing
    // to compare.
    if (scroll->verticalScrollBar()->isVisible()) {
        EXPECT_GT(bar.top(), 0);
        // The sheet's last row is height - 1, so the bar has to end at least one pixel above it,
        // just as it has to start below row 0.
        EXPECT_LT(bar.bottom(), sheet->height() - 1);
    }
}

// The program search path, changed for one block.
class SearchPath {
public:
    explicit SearchPath(const char* path) : path_(qgetenv("PATH")) { qputenv("PATH", path); }
    ~SearchPath() { qputenv("PATH", path_); }

private:
    QByteArray path_;
};

TEST_F(ScreenLayoutTest, ASyllabusLinkWithoutABrowserSaysSoOnScreen)
{
    model->selection().useCambridge();
    // The course is picked after the switch to Cambridge, so that it is looked up among those
    // courses.
    model->selection().selectCourse("0580");
    show();
    scrollTo("dashboard.scroll", "dashboard.syllabus");
    {
        // No browser to be found: nothing on the search path, none named.
        const QByteArray browser = qgetenv("BROWSER");
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
        // Lives until the end of this block, so the click runs with the changed search path, and
        // the old one is back before the message and the screen are checked.
        SearchPath noPrograms("/nonexistent");
        click(root, "dashboard.syllabus");
        // BROWSER is put back only if it had a value, so a variable that was unset stays unset.
        if (!browser.isEmpty()) qputenv("BROWSER", browser);
    }
    EXPECT_EQ(model->navigation().message(), "没有找到可用的浏览器，无法打开链接。");
    settle();
    expectReadable(root, "syllabus-without-browser");
}

} // namespace
