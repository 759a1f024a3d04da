#include "learnapp/screens/learning/progress_bar.hpp"

#include <QProgressBar>

#include <algorithm>

namespace learnapp {

void setProgress(QProgressBar& bar, int value, int total)
{
    bar.setRange(0, std::max(total, 1));
    bar.setValue(std::min(value, total));
}

} // namespace learnapp
