#include "learnapp/screens/learning/progress_bar.hpp"

#include <QProgressBar>

#include <algorithm>

namespace learnapp {

QProgressBar* progressBar(const char* objectName)
{
    auto* progress = new QProgressBar;
    progress->setObjectName(QString::fromUtf8(objectName));
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    return progress;
}

void setProgress(QProgressBar& bar, int value, int total)
{
    bar.setRange(0, std::max(total, 1));
    bar.setValue(std::min(value, total));
}

} // namespace learnapp
