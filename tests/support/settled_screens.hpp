#pragma once

#include "learnapp/screens/common/visible_refresh.hpp"

#include <QApplication>

namespace testsupport {

// Lets the controller's queued changes reach the screens, and the parts drawing in turns of their
// own take the turns they need.
inline void settle()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    for (int i = 0; i < 1000 && learnapp::VisibleRefresh::partsWaiting(); ++i) QApplication::processEvents();
}

} // namespace testsupport
