#pragma once

#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/shell/root_view.hpp"
#include "support/contrast_check.hpp"
#include "support/screenshots.hpp"
#include "support/settled_screens.hpp"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace testsupport {

// Checks the texts of `window` (or of its part `within`) for 3:1 contrast and its controls for the
// dark look on a real X server, and keeps a screenshot of the state when asked to.
inline void expectReadable(QWidget& window, const QWidget* within, const char* state)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
    settle();
    saveScreenshot(window, state);
    auto findings = lowContrastTexts(window, within);
    for (auto& light : lightSurfaces(window, within)) findings.push_back(light);
    for (const auto& finding : findings)
        ADD_FAILURE() << state << ": " << finding.widget.toStdString() << " \"" << finding.text.toStdString() << "\" ink "
                      << finding.ink.name().toStdString() << " on " << finding.background.name().toStdString() << ", ratio "
                      << finding.ratio;
}

// The same for the part on top: the alert or sheet when one is open, else the whole screen.
inline void expectReadable(learnapp::RootView& root, const char* state)
{
    settle(); // a sheet may be on its way
    const QWidget* top = root.sheets().currentAlert() ? root.sheets().currentAlert() : root.sheets().currentSheet();
    expectReadable(root, top, state);
}

} // namespace testsupport
