// One keystroke in the answer field of the practice screen, on the records of two years of study:
// the key event, the controller's answer draft and everything the change repaints.
// Goal: well under one frame of 16 ms, taken as at most 4 ms. For comparison, the full redraw of the
// practice screen that any other change of the controller causes.
//
// Runs headless (offscreen platform unless a display is chosen); the records file goes to a
// temporary folder.

#include "bench/local_environment.hpp"
#include "bench/records_fixture.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/practice/practice_view.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace learnkit;

bool isWritten(const Attempt& attempt)
{
    const auto& q = attempt.questionSnapshot;
    return q && q->response && q->response->kind == ResponseKind::written;
}

// The two years of records with a practice session left open on a written question, so the
// controller reopens it at once through its own recovery.
LearningStore recordsWithOpenSession()
{
    auto records = benchfixture::twoYearRecords();
    const auto written = std::find_if(records.attempts.rbegin(), records.attempts.rend(), isWritten);
    if (written == records.attempts.rend()) throw std::runtime_error("the fixture holds no written answer");
    const auto question = *written->questionSnapshot;
    SessionRecord session({question.chapterID}, "bench", "focus", std::nullopt);
    session.startedAt = records.sessions.back().startedAt + 86'400;
    session.lastSeenAt = session.startedAt;
    session.studentID = records.activeStudentID;
    session.practiceCheckpoint = PracticeCheckpoint::unanswered(question);
    records.sessions.push_back(session);
    return records;
}

struct Screen {
    QTemporaryDir folder;
    std::unique_ptr<learnapp::AppModel> model;
    std::unique_ptr<learnapp::PracticeView> view;
    QPlainTextEdit* answer = nullptr;

    Screen()
    {
        const std::filesystem::path root = folder.path().toStdString();
        std::filesystem::create_directories(root);
        std::ofstream(root / "learning.json", std::ios::binary) << writeLearningStore(recordsWithOpenSession());

        model = std::make_unique<learnapp::AppModel>(benchfixture::localEnvironment(folder));
        model->recoverIfNeeded();
        QElapsedTimer waited;
        waited.start();
        while (!(model->session().running() && !model->session().interrupted() && model->practice().question())
               && waited.elapsed() < 120'000)
            QCoreApplication::processEvents();
        if (!model->practice().question()) throw std::runtime_error("the open session did not come back");

        view = std::make_unique<learnapp::PracticeView>(learnapp::practicePartsOf(*model));
        view->resize(1180, 830);
        view->show();
        QCoreApplication::processEvents();
        answer = view->findChild<QPlainTextEdit*>("question.writtenAnswer");
        if (!answer) throw std::runtime_error("no written answer field");
    }
};

// Made on first use and destroyed before the application object, whose widgets it holds.
std::unique_ptr<Screen>& madeScreen()
{
    static std::unique_ptr<Screen> made;
    return made;
}

Screen& screen()
{
    auto& made = madeScreen();
    if (!made) made = std::make_unique<Screen>();
    return *made;
}

// Counts the paint events of every widget, so the figure shows the repaint is inside the measured time.
class PaintCounter : public QObject {
public:
    int paints = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

constexpr double keystrokeGoalMilliseconds = 4;

void AnswerKeystroke(benchmark::State& state)
{
    auto& s = screen();
    s.answer->activateWindow();
    s.answer->setFocus();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        QTest::keyClick(s.answer, Qt::Key_X);
        QCoreApplication::processEvents();
        // An answer of a realistic length, not one that grows with the iteration count.
        if (s.answer->document()->characterCount() > 600) {
            state.PauseTiming();
            s.answer->clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["attempts"] = static_cast<double>(s.model->records().store().attempts.size());
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(AnswerKeystroke)->Unit(benchmark::kMillisecond);

void FullPracticeRedraw(benchmark::State& state)
{
    auto& s = screen();
    // What every other change of the controller costs the practice screen.
    for (auto _ : state) Q_EMIT s.model->changed();
}
BENCHMARK(FullPracticeRedraw)->Unit(benchmark::kMillisecond);

// The console report, plus the keystroke against its goal.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_name.function_name != "AnswerKeystroke" || run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                keystroke_ = run.GetAdjustedRealTime() * 1000 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (keystroke_ < 0) return;
        std::printf("AnswerKeystroke = %.2f ms (goal: at most %.0f ms, well under a 16 ms frame): %s\n", keystroke_,
                    keystrokeGoalMilliseconds, keystroke_ <= keystrokeGoalMilliseconds ? "met" : "missed");
    }

private:
    double keystroke_ = -1;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    madeScreen().reset();
    return 0;
}
