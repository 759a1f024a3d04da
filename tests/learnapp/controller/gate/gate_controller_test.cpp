/*
 * Checks which gate entries open: settings and review ask a permission callback each time, while
 * the exit opens without it.
 */
#include "learnapp/controller/gate/gate_controller.hpp"

#include "learnapp/platform/qt_settings_store.hpp"
#include "support/manual_clock.hpp"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace learnapp {
namespace {

using Gate = GateController::Gate;

TEST(GateController, TheAdministratorsEntriesOpenOnlyWhileAllowedAndTheExitAlways)
{
    QTemporaryDir folder;
    // Captured by reference, so setting it to true later takes effect on the same controller.
    bool allowed = false;
    GateController gate(
        std::make_shared<testsupport::ManualClock>(), std::make_shared<QtSettingsStore>(folder.filePath("settings.ini")),
        [] { return std::nullopt; }, [&] { return allowed; });
    int changed = 0;
    QObject::connect(&gate, &GateController::changed, [&] { ++changed; });

    for (const auto entry : {Gate::settings, Gate::review}) {
        gate.openEntry(entry);
        EXPECT_FALSE(gate.gate()) << GateController::rawValue(entry);
    }
    // Listeners must not be told of a refusal, as the gate is still closed.
    EXPECT_EQ(changed, 0) << "a refused entry changes nothing";

    // Opened while permission is still withheld.
    gate.open(Gate::exit);
    EXPECT_EQ(gate.gate(), Gate::exit) << "ending a session is never held back";
    gate.close();

    allowed = true;
    gate.openEntry(Gate::review);
    EXPECT_EQ(gate.gate(), Gate::review);
}

} // namespace
} // namespace learnapp
