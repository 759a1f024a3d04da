#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace learnkit {

// An exam-style written task for a unit without a numeric template.
struct WrittenTask {
    std::string prompt;   // may hold "{place}" (0500) or "{a}" and "{b}" (0653); other courses speak of A, B and C
    std::string guidance; // marking note, shown as the explanation
    double marks = 0;
    std::vector<std::string> criteria;
};

// Keyed by course id, "-" and unit id ("0653-B2"); the 0500 writing unit has three keys:
// "0500-W", "0500-W-description" and "0500-W-narrative". Built once, read-only afterwards.
const std::map<std::string, WrittenTask, std::less<>>& writtenTasks();

} // namespace learnkit
