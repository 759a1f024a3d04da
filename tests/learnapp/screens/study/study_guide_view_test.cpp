/*
 * Tests the study guide: its sections and card titles, the closing link and note, the weekend card
 * that depends on the student's setting, and the link and close buttons. Card bodies are HTML
 * labels, so they are turned into plain text before comparing. Sections are chosen by the visible
 * text of their button, and the cards are read again after each choice. The link test puts its own
 * handler in place of the desktop, so no browser opens.
 */
#include "learnapp/screens/study/study_guide_cards.hpp"
#include "learnapp/screens/study/study_guide_view.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "study_screen_test.hpp"

#include <QDesktopServices>
#include <QLayout>
#include <QTextDocument>
#include <QUrl>

namespace {

using namespace testsupport;
using learnapp::AppModel;

// Receives the addresses the application asks the desktop to open.
class GuideUrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Called by name through the Qt meta-object system, so it must stay a slot called open that
    // takes a QUrl.
    void open(const QUrl& url) { opened.push_back(url); }
};

class StudyGuideViewTest : public ScreenTest {
protected:
    std::unique_ptr<learnapp::StudyGuideView> open(const QString& section = QStringLiteral("每天怎么学"))
    {
        auto view = std::make_unique<learnapp::StudyGuideView>(model->navigation(), model->views(), section,
                                                               learnapp::studyGuideSections());
        view->show();
        settle();
        return view;
    }

    static QStringList titles(const QWidget& view)
    {
        QStringList result;
        for (auto* title : all<QLabel>(view, "guide.cardTitle")) result << title->text();
        return result;
    }
    // The index is the position of the card in the open section, counted from 0; there must be a
    // card at that place.
    static QString body(const QWidget& view, int index)
    {
        QTextDocument document;
        document.setHtml(all<QLabel>(view, "guide.cardBody").at(static_cast<std::size_t>(index))->text());
        return document.toPlainText();
    }
    // Fails the test when no button carries the text, since a silent miss would leave the old
    // section on screen and mislead the checks that follow.
    static void choose(const QWidget& view, const QString& section)
    {
        for (auto* segment : all<QAbstractButton>(view, "guide.section"))
            if (segment->text() == section) {
                segment->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no section " << section.toStdString();
    }
    // The link and the note close the section, after its cards.
    static void expectClosingLinkAndNote(const QWidget& view, const QString& section)
    {
        auto* link = find<QWidget>(view, "guide.link");
        auto* note = find<QLabel>(view, "guide.note");
        ASSERT_TRUE(link && note) << section.toStdString();
        auto* column = note->parentWidget()->layout();
        const int notePlace = column->indexOf(note);
        EXPECT_EQ(notePlace, column->count() - 1) << section.toStdString();
        // The link sits in a row widget of its own, so its parent, not the link itself, is the
        // item just before the note.
        EXPECT_EQ(column->itemAt(notePlace - 1)->widget(), link->parentWidget()) << section.toStdString();
        EXPECT_EQ(note->text(),
                  "本页时间安排是可调整的使用示例，不保证特定提分幅度。软件帮助发现问题，教材学习、教师讲解和认真订正仍然必要。");
        EXPECT_EQ(text(view, "guide.link"), "参考：EEF 学习计划、监控与反思指导");
    }
};

TEST_F(StudyGuideViewTest, EachSectionShowsItsCardsThenTheLinkAndTheNote)
{
    const auto view = open();
    EXPECT_EQ(text(*view, "guide.title"), "学习使用指南");
    EXPECT_EQ(text(*view, "guide.subtitle"), "每日小卷 → 找到问题 → 针对性练习 → 每周模拟");
    QStringList sections;
    for (auto* segment : all<QAbstractButton>(*view, "guide.section")) sections << segment->text();
    EXPECT_EQ(sections, QStringList({"每天怎么学", "时间安排", "每周模拟", "成绩解读", "常见问题"}));
    EXPECT_TRUE(all<QAbstractButton>(*view, "guide.section").front()->isChecked());

    struct Case {
        QString section;
        QStringList titles;
    };
    const Case cases[] = {
        {"每天怎么学",
         {"每天六套，按科目循环", "1 · 先确定今天的范围", "2 · 用每日小卷检查掌握情况", "3 · 交卷后，找出具体扣分原因",
          "4 · 留出订正和补知识的时间", "5 · 隔天复测，晚间看报告"}},
        {"时间安排", {"每科时间预算", "全天学习示例 · 可调整", "备用轻量方案 · 时间不足时", "按学习结果调安排"}},
        {"每周模拟",
         {"周六三套 · 周日三套", "周末小卷如何安排", "完整科目可能不只一张 Paper", "周末如何安排时间", "交卷后要留复盘时间",
          "模拟的真实边界"}},
        {"成绩解读", {"单题、小卷、累计掌握、完整模拟", "覆盖和待批改同样值得看", "怎样判断在进步"}},
        {"常见问题",
         {"什么时候用逐题练习？", "到时、切出或服务失败怎么办？", "首页“今日小目标”是什么？", "哪些操作还需要管理员？",
          "每天六套必须重复原题吗？", "家长或管理员怎么帮助？"}},
    };
    // In display order and back, so every section is reached from another.
    for (const auto* c = std::end(cases) - 1; c >= std::begin(cases); --c) {
        // The view opens on the first section and the loop runs from the last case to the first,
        // so even the first is reached by a real switch. It also ends there, which the body checks
        // below rely on.
        choose(*view, c->section);
        EXPECT_EQ(titles(*view), c->titles) << c->section.toStdString();
        expectClosingLinkAndNote(*view, c->section);
    }
    // The bodies carry the numbers the routine rests on.
    EXPECT_TRUE(body(*view, 2).contains("30、40、50 或 60 分钟"));
    // Index 2 is the third card, the one on the daily paper.
    EXPECT_TRUE(body(*view, 2).contains("5 道结构题、共 25 分"));
}

TEST_F(StudyGuideViewTest, AnUnknownSectionShowsTheCommonQuestions)
{
    const auto view = open(QStringLiteral("别的"));
    // Text that matches no section shows the cards of the last one, while no button is checked.
    EXPECT_EQ(titles(*view).front(), "什么时候用逐题练习？");
    EXPECT_EQ(titles(*view).size(), 6);
    for (auto* segment : all<QAbstractButton>(*view, "guide.section")) EXPECT_FALSE(segment->isChecked());
}

TEST_F(StudyGuideViewTest, TheWeekendCardFollowsTheStudentsSetting)
{
    const auto view = open();
    choose(*view, QStringLiteral("每周模拟"));
    // A setting that was never stored reads as off, which gives the text with six small papers
    // plus three full ones, nine a day.
    ASSERT_FALSE(model->students().student().replaceWeekendMiniPapers); // never stored
    EXPECT_EQ(body(*view, 1), "当前设置：每天六科小卷照常，周末再加三套完整卷，每天共九项。若总预算过长，可在计划页开启“周末完整"
                              "卷替代对应科目的小卷”，改为周末三整卷 + 三小卷，共六项。");

    // The open view must pick this up by itself and stay in the same section. Three full papers
    // and the three small ones that remain make six a day.
    model->papers().setWeekendReplacement(true);
    settle();
    EXPECT_EQ(titles(*view).at(1), "周末小卷如何安排");
    EXPECT_EQ(body(*view, 1),
              "当前设置：三科完整卷替代对应科目的小卷，周末每天三套完整卷 + 其余三科小卷，共六项。平日六科小卷照常。");
}

TEST_F(StudyGuideViewTest, BodiesCanBeSelectedAndTitlesCannot)
{
    const auto view = open();
    for (auto* body : all<QLabel>(*view, "guide.cardBody")) EXPECT_TRUE(body->textInteractionFlags() & Qt::TextSelectableByMouse);
    for (auto* title : all<QLabel>(*view, "guide.cardTitle"))
        EXPECT_FALSE(title->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A body with markup characters still reads literally.
    const auto card = std::unique_ptr<QWidget>(learnapp::StudyGuideView::card("T", "a <b>b</b> & c"));
    // The label holds HTML, so the document decodes it. Were the markup not escaped, the tags
    // would vanish from the plain text.
    QTextDocument document;
    document.setHtml(find<QLabel>(*card, "guide.cardBody")->text());
    EXPECT_EQ(document.toPlainText(), "a <b>b</b> & c");
}

TEST_F(StudyGuideViewTest, TheLinkOpensTheGuidanceReportAndCloseClearsTheSheet)
{
    present(AppModel::Sheet::studyGuide);
    const auto view = open();
    GuideUrlCatcher catcher;
    // The handler is registered for the whole application by scheme. It has to be in place before
    // the click and is removed after it, so later https links do not reach this test's catcher.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    click(*view, "guide.link");
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front().scheme(), "https");
    EXPECT_TRUE(catcher.opened.front().path().endsWith("/education-evidence/guidance-reports/metacognition"));

    click(*view, "guide.close");
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studyGuide));
}

} // namespace

#include "study_guide_view_test.moc"
