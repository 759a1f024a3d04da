#pragma once

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/screens/mock/mock_header.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "learnapp/shell/root_view.hpp"
#include "learnkit/records/exam_paper.hpp"

#include <QLabel>

namespace testsupport {

// The main window's root view over a controller that runs mock exams under the scripted lock-down.
class MockScreenTest : public ScreenTest {
protected:
    MockScreenTest()
    {
        useLock();
        root.resize(1180, 830);
        root.show();
        settle();
    }

    // Saves `paper`, loads it as the prepared paper of its course and starts it as a mock now.
    void startMock(const learnkit::ExamPaper& paper)
    {
        model->selection().selectCourse(paper.blueprint.courseCode);
        if (paper.blueprint.tier) model->selection().selectTier(*paper.blueprint.tier);
        auto store = model->records().store();
        store.examPapers.push_back(paper);
        model->records().load(store);
        model->papers().useSavedPaper(paper.id);
        model->mockExam().startMock(model->papers().preparedPaper());
        settle();
        ASSERT_TRUE(model->session().running());
        ASSERT_TRUE(model->mockExam().mockSession());
    }

    // The time display as the next tick of its timeline draws it, `secondsLeft` before the deadline.
    QLabel* timeAt(double secondsLeft)
    {
        bed.clock->date = model->mockExam().mockSession()->deadline - secondsLeft;
        dynamic_cast<learnapp::MockHeader*>(find(root, "mock.header"))->refreshClock();
        return find<QLabel>(root, "mock.time");
    }

    // The slot rows of the navigator, in paper order.
    std::vector<QAbstractButton*> slotRows() { return all<QAbstractButton>(root, "mock.slot"); }
    QString slotStatus(std::size_t index) { return slotRows().at(index)->findChild<QLabel*>("mock.slotStatus")->text(); }
    bool slotHasDraft(std::size_t index)
    {
        return slotRows().at(index)->findChild<QWidget*>("mock.slotDraft")->isVisibleTo(root.window());
    }

    // A line of the result's answer card `card`.
    QString line(std::size_t card, const char* name)
    {
        return all(root, "mock.answerCard").at(card)->findChild<QLabel*>(name)->text();
    }

    static QColor colourOf(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

    learnapp::RootView root{*model};
};

} // namespace testsupport
