#pragma once

class QProgressBar;

namespace learnapp {

// Shows `value` of `total`; a total of nothing shows an empty bar.
void setProgress(QProgressBar& bar, int value, int total);

} // namespace learnapp
