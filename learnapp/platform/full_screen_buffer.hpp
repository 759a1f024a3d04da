#pragma once

class QWidget;

namespace learnapp {

// A practice session's lock-down grows the window to its whole screen. A drawing buffer that grows
// gets fresh memory, and the first frame at the new size waits until every page of it is handed
// out, all in the turn the practice screen appears.
// Called once the window is shown and before its first frame, this takes the buffer for the whole
// screen at once, pages and all; the window system keeps a buffer while the window needs more than
// half of it, so the window's own frames and the lock-down draw into the same memory. Does nothing
// when the window is too small for that or already fills its screen.
void reserveFullScreenBuffer(QWidget& window);

} // namespace learnapp
