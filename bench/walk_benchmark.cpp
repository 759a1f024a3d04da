// The walk: what a student feels in the real application on the records in its data folder (the
// user's, as the application finds it: XDG_DATA_HOME). Launches the application as its main() does
// (the shell, its window, the records read off the main thread), walks a student's steps on the
// real widgets (student_walk.hpp), then prints each step's time and longest main-thread stall and
// the figures against their goals. Exits non-zero, naming the step, when a step does not come.
//
//   walk_benchmark [--answers N] [--heartbeats N] [--member ENDPOINT]
//
// With --member, the member's walk instead, against the membership service at ENDPOINT
// (walk_benchmark.sh --member starts one).
//
// Differs from the application only in keeping the keyring's secrets in memory and in watching the
// clock's heartbeat ticks; neither is on a measured path.
#include "bench/main_thread_probe.hpp"
#include "bench/memory_secrets.hpp"
#include "bench/observed_clock.hpp"
#include "bench/process_figures.hpp"
#include "bench/student_walk.hpp"
#include "learnapp/shell/application_environment.hpp"
#include "learnapp/shell/application_launch.hpp"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using benchfixture::StudentWalk;

struct Options {
    StudentWalk::Pace pace;
    std::optional<std::string> member;
};

Options optionsFrom(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--answers") == 0)
            options.pace.answers = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--heartbeats") == 0)
            options.pace.heartbeats = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--member") == 0)
            options.member = argv[i + 1];
    }
    return options;
}

[[noreturn]] void fail(const char* what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "walk failed at %s\n", what);
    std::fflush(stderr);
    // The session may hold the keyboard and the screen: nothing after this is worth running.
    std::_Exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const auto started = benchfixture::processStart();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    const auto options = optionsFrom(argc, argv);

    StudentWalk* walk = nullptr;
    auto environment = learnapp::applicationEnvironment();
    benchfixture::keepSecretsInMemory(environment);
    environment.clock = std::make_shared<benchfixture::ObservedClock>(
        "heartbeat", [&walk] { walk->heartbeatStarting(); }, [&walk] { walk->heartbeatDone(); });

    std::optional<learnapp::ApplicationLaunch> launch;
    std::optional<benchfixture::MainThreadProbe> probe;
    std::optional<StudentWalk> student;
    try {
        launch.emplace(std::move(environment));
        // Every stall from the window's showing on: before it there is no window to answer the student,
        // and the time until it is the launch's own figure (exec → login screen).
        probe.emplace();
        student.emplace(launch->delegate(), *probe, started, options.pace);
        walk = &*student;
    } catch (const std::exception& e) {
        fail(e.what());
    }
    QTimer::singleShot(0, [&] {
        try {
            if (options.member)
                walk->runMember(*options.member);
            else
                walk->run();
        } catch (const std::exception& e) {
            std::printf("the walk stopped; the window then: %s; its figures so far:\n", walk->shown().c_str());
            benchfixture::printWalk(walk->finish(benchfixture::WalkClock::now()));
            fail(e.what());
        }
    });
    QApplication::exec();
    benchfixture::printWalk(walk->finish(benchfixture::WalkClock::now()));
    std::fflush(stdout);
    // Like the application, which ends here too.
    return 0;
}
