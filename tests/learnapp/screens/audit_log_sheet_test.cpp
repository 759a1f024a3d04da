/*
 * Drives the audit log sheet through its widgets and list model, then checks the Chinese date text
 * that its rows use. Tests write sessions and events into the records of the fixture's model,
 * open() builds a sheet over that same model, and the helpers read the rows back by their detail
 * text. Events go in oldest first and are expected back newest first. A change made while a sheet
 * is open is settled before its rows are read again. The date test at the end uses no fixture and
 * swaps the process-wide default locale, which it puts back.
 */
#include "learnapp/screens/audit/audit_log_model.hpp"
#include "learnapp/screens/audit/audit_log_view.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"

#include "screen_fixture.hpp"
#include "support/student_fixtures.hpp"

#include <QCheckBox>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnapp::AuditLogModel;
using learnkit::AuditKind;

class AuditLogSheetTest : public ScreenTest {
protected:
    // Marks the sheet as presented in the model before a test body runs. The views come from
    // open() and don't need this, but the close test does: without it, "not presented" would hold
    // before the click too.
    AuditLogSheetTest() { model->present(AppModel::Sheet::audit); }

    // The caller owns the view, and a second call gives an independent one over the same records.
    // A test that only needs one reading can therefore use a temporary, which lives until the end
    // of that statement.
    std::unique_ptr<learnapp::AuditLogView> open(bool anomaliesOnly = true)
    {
        auto sheet = std::make_unique<learnapp::AuditLogView>(*model, anomaliesOnly);
        sheet->show();
        settle();
        return sheet;
    }

    // A session of the current student (or of the given one) with `chapters` chapters.
    learnkit::SessionRecord session(std::size_t chapters, std::optional<learnkit::Uuid> student = std::nullopt)
    {
        learnkit::SessionRecord record;
        record.id = learnkit::Uuid::random();
        record.startedAt = learnkit::Date(800000000);
        // The same ID is repeated, so a session of 3 chapters holds three equal entries. The row
        // text is expected to count entries, not distinct chapters.
        record.chapterIDs.assign(chapters, "math-algebra");
        record.studentID = student;
        model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
        return record;
    }

    // Appends one event and returns a copy of it. Tests that need a further field set it
    // afterwards through auditEvents.back(), which works only until the next record() call; the
    // returned copy doesn't get that field.
    learnkit::AuditEvent record(AuditKind kind, std::string detail, std::optional<learnkit::Uuid> sessionID = std::nullopt)
    {
        learnkit::AuditEvent event(sessionID, kind, std::move(detail), bed.clock->date);
        // Moves the clock on after the event is stamped, so that two events in a row never share a
        // time and newest first has one answer.
        bed.pass(60);
        model->records().change([&](learnapp::RecordsEdit& s) { s.auditEvents.push_back(event); });
        return event;
    }

    // The view comes back non-const although the sheet is const, because the scrolling test has to
    // move it.
    static QListView& list(const QWidget& sheet) { return *find<QListView>(sheet, "audit.list"); }
    static const QAbstractItemModel& rows(const QWidget& sheet) { return *list(sheet).model(); }

    // Reads the model, not the painted rows, so rows scrolled out of sight are included. An
    // index's default role is the display role, which holds the detail here.
    static std::vector<QString> details(const QWidget& sheet)
    {
        std::vector<QString> texts;
        for (int row = 0; row < rows(sheet).rowCount(); ++row) texts.push_back(rows(sheet).index(row, 0).data().toString());
        return texts;
    }

    // Returns the first match, so details have to be unique within a test that uses it.
    static QModelIndex rowWithDetail(const QWidget& sheet, const QString& detail)
    {
        for (int row = 0; row < rows(sheet).rowCount(); ++row)
            if (rows(sheet).index(row, 0).data() == detail) return rows(sheet).index(row, 0);
        // ADD_FAILURE marks the test as failed but lets it run on, since a fatal assertion can't
        // be used in a function that returns a value. Callers stop on the invalid index with
        // ASSERT_TRUE.
        ADD_FAILURE() << "no row " << detail.toStdString();
        return {};
    }

    // The detail of the row at the top of the list as it is scrolled.
    static QString topDetail(const QWidget& sheet) { return list(sheet).indexAt(QPoint(1, 1)).data().toString(); }
};

// Of the six events, three are anomalies: the lost focus, the sleep and the failed authentication.
// The count stays at 3 when the filter is lifted and six rows show, and goes to 4 with the display
// change.
TEST_F(AuditLogSheetTest, AnomaliesOnlyAtFirstNewestFirstAndTheCountIgnoresTheFilter)
{
    record(AuditKind::sessionStarted, "开始");
    record(AuditKind::focusLost, "切走 1");
    record(AuditKind::focusReturned, "回来");
    record(AuditKind::systemSleep, "睡眠");
    record(AuditKind::authenticationFailed, "密码错误");
    record(AuditKind::sessionCompleted, "完成");

    const auto sheet = open();
    EXPECT_EQ(sheet->size(), QSize(700, 640));
    EXPECT_TRUE(find<QCheckBox>(*sheet, "audit.anomaliesOnly")->isChecked());
    EXPECT_EQ(text(*sheet, "audit.count"), "3 条异常");
    EXPECT_EQ(details(*sheet), (std::vector<QString>{"密码错误", "睡眠", "切走 1"}));
    EXPECT_FALSE(shown(*sheet, "audit.empty"));

    find<QCheckBox>(*sheet, "audit.anomaliesOnly")->setChecked(false);
    settle();
    EXPECT_EQ(text(*sheet, "audit.count"), "3 条异常");
    EXPECT_EQ(details(*sheet), (std::vector<QString>{"完成", "密码错误", "睡眠", "回来", "切走 1", "开始"}));

    // A new event shows up while the sheet is open.
    record(AuditKind::displaysChanged, "显示器变化");
    settle();
    EXPECT_EQ(text(*sheet, "audit.count"), "4 条异常");
    EXPECT_EQ(details(*sheet).front(), "显示器变化");
}

TEST_F(AuditLogSheetTest, OnlyRoutineEventsUnderTheFilterShowTheEmptyNote)
{
    record(AuditKind::sessionStarted, "开始");
    record(AuditKind::administratorEnded, "结束");
    auto sheet = open();
    EXPECT_EQ(text(*sheet, "audit.count"), "0 条异常");
    EXPECT_TRUE(shown(*sheet, "audit.empty"));
    EXPECT_EQ(text(*sheet, "audit.emptyText"), "暂无符合条件的记录");
    EXPECT_EQ(rows(*sheet).rowCount(), 0);

    // The empty note depends on the filtered rows, not on the log: both events were there all
    // along, and lifting the filter brings them back.
    find<QCheckBox>(*sheet, "audit.anomaliesOnly")->setChecked(false);
    settle();
    EXPECT_FALSE(shown(*sheet, "audit.empty"));
    EXPECT_EQ(rows(*sheet).rowCount(), 2);
}

TEST_F(AuditLogSheetTest, RoutineRowsCarryACheckInTheAccentAndAnomaliesAWarningInOrange)
{
    // Every kind once: the mark follows the kind's anomaly flag, the title its Chinese title.
    for (int raw = 0; raw <= static_cast<int>(AuditKind::sessionCompleted); ++raw)
        record(static_cast<AuditKind>(raw), "kind " + std::to_string(raw));
    // Opened without the filter, since the routine kinds would otherwise have no row to look up.
    const auto sheet = open(false);
    ASSERT_EQ(rows(*sheet).rowCount(), 16);
    for (int raw = 0; raw <= static_cast<int>(AuditKind::sessionCompleted); ++raw) {
        const auto kind = static_cast<AuditKind>(raw);
        // One bit for each kind's numeric value, set for routine kinds: bits 0, 1, 8, 10, 13, 14
        // and 15. For raw = 2 the shift gives 0x3940, whose lowest bit is 0, so an anomaly is
        // expected. Adding or reordering kinds means updating this mask and the row count of 16.
        const bool routine = ((0xE503 >> raw) & 1) != 0;
        const auto row = rowWithDetail(*sheet, QString::fromStdString("kind " + std::to_string(raw)));
        ASSERT_TRUE(row.isValid());
        const auto title = learnkit::title(kind);
        // The length is passed along, so the comparison doesn't rely on the title ending in a null
        // character.
        EXPECT_EQ(row.data(AuditLogModel::titleRole), QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
        EXPECT_EQ(row.data(AuditLogModel::symbolRole).toString(), routine ? "checkmark.circle" : "exclamationmark.circle") << raw;
        EXPECT_EQ(row.data(Qt::ForegroundRole).value<QColor>(),
                  routine ? learnapp::palette::accent() : learnapp::palette::orange())
            << raw;
    }
}

TEST_F(AuditLogSheetTest, RowsNameTheQuestionAndTheSessionWhereThereIsOne)
{
    const auto practice = session(3);
    // Only the time of this copy is used below; the question ID set on the next line reaches the
    // stored event alone.
    auto withQuestion = record(AuditKind::focusLost, "有题目", practice.id);
    model->records().change([&](learnapp::RecordsEdit& s) { s.auditEvents.back().questionID = "q-17"; });
    record(AuditKind::authenticationFailed, "无会话");

    const auto sheet = open();
    const auto inSession = rowWithDetail(*sheet, "有题目");
    const auto outside = rowWithDetail(*sheet, "无会话");
    ASSERT_TRUE(inSession.isValid() && outside.isValid());
    EXPECT_EQ(inSession.data(AuditLogModel::questionRole), "题目 ID：q-17");
    EXPECT_EQ(inSession.data(AuditLogModel::sessionRole),
              "关联练习：" + learnapp::dateTimeText(practice.startedAt, learnapp::TimeStyle::shortened) + " · 3 个章节");
    EXPECT_EQ(inSession.data(AuditLogModel::timeRole),
              learnapp::dateTimeText(withQuestion.recordedAt, learnapp::TimeStyle::standard));
    // A missing question or session has to give an invalid QVariant, not an empty string, so that
    // absence can be told from blank text.
    EXPECT_FALSE(outside.data(AuditLogModel::questionRole).isValid());
    EXPECT_FALSE(outside.data(AuditLogModel::sessionRole).isValid());
}

// The discovery note follows the kind, while the last sign of life follows the data. The second
// unexpected exit has no such time, so it carries the note alone; the lost focus carries neither.
TEST_F(AuditLogSheetTest, EventsFoundAtLaunchSayTheTimeIsTheDiscoveryAndShowTheLastSignOfLife)
{
    const auto practice = session(1);
    record(AuditKind::unexpectedExitDetected, "未正常退出", practice.id);
    model->records().change([&](learnapp::RecordsEdit& s) { s.auditEvents.back().lastKnownAliveAt = learnkit::Date(800000900); });
    record(AuditKind::unexpectedExitDetected, "未正常退出，无活动记录", practice.id);
    record(AuditKind::deviceRebootDetected, "重启", practice.id);
    model->records().change([&](learnapp::RecordsEdit& s) { s.auditEvents.back().lastKnownAliveAt = learnkit::Date(800000950); });
    record(AuditKind::focusLost, "切走", practice.id);

    const auto sheet = open();
    constexpr auto note = "上方时间为发现时间，无法确定实际中断时刻。";
    struct Case {
        const char* detail;
        // Inside the loop c.note is this flag, while plain note is the expected sentence.
        bool note;
        std::optional<learnkit::Date> alive;
    };
    for (const auto& c : {Case{"未正常退出", true, learnkit::Date(800000900)}, Case{"未正常退出，无活动记录", true, std::nullopt},
                          Case{"重启", true, learnkit::Date(800000950)}, Case{"切走", false, std::nullopt}}) {
        const auto row = rowWithDetail(*sheet, QString::fromUtf8(c.detail));
        ASSERT_TRUE(row.isValid()) << c.detail;
        EXPECT_EQ(row.data(AuditLogModel::discoveryRole), c.note ? QVariant(QString::fromUtf8(note)) : QVariant()) << c.detail;
        EXPECT_EQ(row.data(AuditLogModel::lastAliveRole),
                  c.alive ? QVariant("最后活动记录：" + learnapp::dateTimeText(*c.alive, learnapp::TimeStyle::standard))
                          : QVariant())
            << c.detail;
    }
}

TEST_F(AuditLogSheetTest, OtherStudentsEventsStayHidden)
{
    auto first = studentProfile("小明");
    auto second = studentProfile("小红");
    // Sessions are matched to students by ID, so the two profiles need different ones.
    second.id = fixedID(2);
    model->records().change([&](learnapp::RecordsEdit& s) {
        s.students = {first, second};
        s.activeStudentID = first.id;
    });
    const auto mine = session(1, first.id);
    const auto legacy = session(1); // no student: the first student's
    const auto theirs = session(1, second.id);
    record(AuditKind::focusLost, "我的", mine.id);
    record(AuditKind::focusLost, "旧记录", legacy.id);
    record(AuditKind::focusLost, "别人的", theirs.id);
    // Belongs to no session and so to no student: it is expected in both students' lists.
    record(AuditKind::authenticationFailed, "无会话");

    EXPECT_EQ(details(*open()), (std::vector<QString>{"无会话", "旧记录", "我的"}));
    EXPECT_EQ(text(*open(), "audit.count"), "3 条异常");

    // With the second student active, the session without a student drops out as well, because it
    // counts as the first student's. A new sheet is opened here, so this doesn't test switching
    // under an open one.
    model->records().change([&](learnapp::RecordsEdit& s) { s.activeStudentID = second.id; });
    EXPECT_EQ(details(*open()), (std::vector<QString>{"无会话", "别人的"}));
}

TEST_F(AuditLogSheetTest, ALongLogScrollsToItsOldestEventAndKeepsItsPlaceWhenEventsArrive)
{
    // The dates run from 0 to 129 in step with the details, so the newest row reads "129" and the
    // oldest "0". All 130 go in as a single change to the records.
    model->records().change([&](learnapp::RecordsEdit& s) {
        for (int i = 0; i < 130; ++i)
            s.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, std::to_string(i), learnkit::Date(i));
    });
    const auto sheet = open();
    const auto texts = details(*sheet);
    ASSERT_EQ(texts.size(), 130u);
    EXPECT_EQ(texts.front(), "129");
    EXPECT_EQ(texts.back(), "0");
    EXPECT_EQ(topDetail(*sheet), "129");

    // At the start of the list a new event shows at the top.
    record(AuditKind::systemSleep, "睡眠 1");
    settle();
    EXPECT_EQ(topDetail(*sheet), "睡眠 1");

    // Scrolled down, the row the user is reading stays at the top.
    auto& view = list(*sheet);
    // With the sleep event on top, row 60 is the event "70". The next arrival moves it to row 61,
    // so the view has to shift its scroll position to keep the same text at the top.
    view.scrollTo(rows(*sheet).index(60, 0), QAbstractItemView::PositionAtTop);
    settle();
    const auto reading = topDetail(*sheet);
    EXPECT_FALSE(reading.isEmpty());
    record(AuditKind::systemSleep, "睡眠 2");
    settle();
    EXPECT_EQ(details(*sheet).front(), "睡眠 2");
    EXPECT_EQ(topDetail(*sheet), reading);

    // The oldest event is reachable at the end.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    settle();
    // Probes 20 pixels above the bottom edge of the viewport, a point the last row has to cover
    // once the bar is at its maximum. The "0" is the oldest event's detail, not a row number.
    EXPECT_EQ(view.indexAt(QPoint(1, view.viewport()->height() - 20)).data().toString(), "0");
}

TEST_F(AuditLogSheetTest, CloseHidesTheSheetAndTheFooterOffersTheExport)
{
    const auto sheet = open();
    EXPECT_EQ(text(*sheet, "audit.title"), "会话与异常记录");
    EXPECT_EQ(text(*sheet, "audit.export"), "导出记录（含异常）");
    EXPECT_TRUE(enabled(*sheet, "audit.export"));
    // The effect is checked in the model's presented state, not in the widget's own visibility.
    click(*sheet, "audit.close");
    EXPECT_FALSE(model->presented(AppModel::Sheet::audit));
}

TEST(DateTextTest, AbbreviatedDateWithShortOrStandardTimeInChineseWhateverTheLocale)
{
    // A default-constructed QLocale takes the current default, so this has to come before the
    // first setDefault.
    const QLocale userLocale;
    const learnkit::Date moment = learnkit::Date::fromUnix(1781524800); // 15 June 2026, noon UTC
    for (const auto& locale : {QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(locale);
        // The day is left open because the text may be in local time: at UTC+14 noon becomes 02:00
        // on the 16th. The anchors rule out extra text such as AM or PM.
        EXPECT_TRUE(QRegularExpression("^2026年6月1[456]日 \\d{2}:\\d{2}:\\d{2}$")
                        .match(learnapp::dateTimeText(moment, learnapp::TimeStyle::standard))
                        .hasMatch())
            << learnapp::dateTimeText(moment, learnapp::TimeStyle::standard).toStdString();
        EXPECT_TRUE(QRegularExpression("^2026年6月1[456]日 \\d{2}:\\d{2}$")
                        .match(learnapp::dateTimeText(moment, learnapp::TimeStyle::shortened))
                        .hasMatch())
            << learnapp::dateTimeText(moment, learnapp::TimeStyle::shortened).toStdString();
    }
    // The checks above are EXPECT, not ASSERT, so a failed one still gets here and later tests
    // keep the locale they started with.
    QLocale::setDefault(userLocale);
}

} // namespace
