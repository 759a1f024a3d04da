#pragma once

class QProgressBar;

namespace learnapp {

// The thin bar of the learning overview's progress and coverage figures.
QProgressBar* progressBar(const char* objectName);
// Shows `value` of `total`; a total of nothing shows an empty bar.
void setProgress(QProgressBar& bar, int value, int total);

} // namespace learnapp
