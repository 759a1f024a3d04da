#pragma once

namespace learnkit {

// Work done ahead of need yields the processors to the window: the calling thread, and the threads
// it starts from now on, run at a lower priority. Best effort: a refusal changes nothing.
void runBehindTheWindow();

} // namespace learnkit
