#pragma once

class QLayout;

namespace learnapp {

// Empties a layout whose rows are redrawn. Widgets go later: one of them may be the sender of the
// click that asked for the redraw.
void clearLayout(QLayout& layout);

} // namespace learnapp
