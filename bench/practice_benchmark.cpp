// One keystroke in the answer field of the practice screen, on the records of two years of study.
// Goal: well under one frame (16 ms). For comparison, the full redraw of the practice screen that
// any other change of the controller causes.
//
// Runs headless (offscreen platform unless a display is chosen); the records file goes to a
// temporary folder.

#include "bench/records_fixture.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnapp/platform/memory_secret_store.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
#include "learnapp/screens/practice/practice_view.hpp"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace {

using namespace learnkit;

// The benchmark never exports or imports.
class NoFiles final : public learnapp::FileChooser {
public:
    void chooseSaveFile(const std::string&, Done done) override { done(std::nullopt); }
    void chooseOpenFile(Done done) override { done(std::nullopt); }
};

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

        learnapp::AppModel::Environment environment;
        environment.dataDirectory = root;
        environment.preferences = std::make_shared<learnapp::QtSettingsStore>(folder.filePath("settings.ini"));
        // Secrets stay in memory: the benchmark touches no keyring.
        const auto secrets = std::make_shared<learnapp::MemorySecretStore>();
        environment.cloudCredentials = std::make_shared<learnapp::CloudCredentialStore>("com.focusdesk.bench.cloud", secrets);
        environment.localRecords = true;
        environment.modelKeys = secrets;
        environment.clock = std::make_shared<learnapp::SystemClock>();
        environment.terminate = [] {};
        environment.administratorRecord = [] { return std::optional<PasswordRecord>(); };
        environment.files = std::make_shared<NoFiles>();
        model = std::make_unique<learnapp::AppModel>(environment);
        model->recoverIfNeeded();
        QElapsedTimer waited;
        waited.start();
        while (!(model->active() && !model->interrupted() && model->practice().question()) && waited.elapsed() < 120'000)
            QCoreApplication::processEvents();
        if (!model->practice().question()) throw std::runtime_error("the open session did not come back");

        view = std::make_unique<learnapp::PracticeView>(*model);
        view->resize(1180, 830);
        view->show();
        QCoreApplication::processEvents();
        answer = view->findChild<QPlainTextEdit*>("question.writtenAnswer");
        if (!answer) throw std::runtime_error("no written answer field");
    }
};

Screen& screen()
{
    static Screen made;
    return made;
}

void AnswerKeystroke(benchmark::State& state)
{
    auto& s = screen();
    s.answer->setFocus();
    for (auto _ : state) {
        s.answer->insertPlainText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        // An answer of a realistic length, not one that grows with the iteration count.
        if (s.answer->document()->characterCount() > 600) {
            state.PauseTiming();
            s.answer->clear();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["attempts"] = static_cast<double>(s.model->store().attempts.size());
}
BENCHMARK(AnswerKeystroke)->Unit(benchmark::kMillisecond);

void FullPracticeRedraw(benchmark::State& state)
{
    auto& s = screen();
    // What every other change of the controller costs the practice screen.
    for (auto _ : state) Q_EMIT s.model->changed();
}
BENCHMARK(FullPracticeRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
