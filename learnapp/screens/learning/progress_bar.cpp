#include "learnapp/screens/learning/progress_bar.hpp"

#include <QProgressBar>

#include <algorithm>

namespace learnapp {

void setProgress(QProgressBar& bar, int value, int total)
{
    const int maximum = std::max(total, 1), shown = std::min(value, total);
    if (bar.minimum() == 0 && bar.maximum() == maximum && bar.value() == shown) return;
    // A shown bar paints itself at once, to the screen, when its value moves: with updates held it is
    // painted once with the rest of the window instead. (Held already, by the bar's owner, they are left
    // to it: held here they would stay held when the owner lets go.)
    const bool hold = bar.updatesEnabled();
    if (hold) bar.setUpdatesEnabled(false);
    bar.setRange(0, maximum);
    bar.setValue(shown);
    if (hold) bar.setUpdatesEnabled(true);
}

} // namespace learnapp
