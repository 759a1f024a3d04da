#pragma once

#include "learnkit/records/exam_paper.hpp"

#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QPushButton;

namespace learnapp {

class AppModel;

// The stored papers of the current course and tier, daily ones or full ones, most recent first.
std::vector<const learnkit::ExamPaper*> savedPapers(const AppModel& model, bool daily);

// The menu of a button that loads a saved paper: one entry per paper. A long history holds hundreds
// of papers, so the entries are made again only when the papers listed change.
class SavedPapersMenu {
public:
    using Label = std::function<QString(const learnkit::ExamPaper&)>;

    SavedPapersMenu(QPushButton& button, QMenu& menu, Label label, std::function<void(const learnkit::Uuid&)> use);

    // Lists `papers`; the button shows only when there is one.
    void show(const std::vector<const learnkit::ExamPaper*>& papers);

private:
    QPushButton& button_;
    QMenu& menu_;
    Label label_;
    std::function<void(const learnkit::Uuid&)> use_;
    std::vector<learnkit::Uuid> shown_; // the entries' papers
};

} // namespace learnapp
