#pragma once

#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/screens/root_view.hpp"
#include "support/contrast_check.hpp"
#include "support/screenshots.hpp"

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace testsupport {

// Checks the texts of the part on top (the alert or sheet when one is open, else the whole screen)
// for 3:1 contrast on a real X server, and keeps a screenshot of the state when asked to.
inline void expectReadable(learnapp::RootView& root, const char* state)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    saveScreenshot(root, state);
    const QWidget* top = root.sheets().currentAlert() ? root.sheets().currentAlert() : root.sheets().currentSheet();
    for (const auto& finding : lowContrastTexts(root, top))
        ADD_FAILURE() << state << ": " << finding.widget.toStdString() << " \"" << finding.text.toStdString() << "\" ink "
                      << finding.ink.name().toStdString() << " on " << finding.background.name().toStdString() << ", ratio "
                      << finding.ratio;
}

} // namespace testsupport
