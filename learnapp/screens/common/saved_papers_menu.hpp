#pragma once

#include "learnkit/records/exam_paper.hpp"

#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QPushButton;

namespace learnapp {

class CourseSelectionController;
class PaperPreparationController;
class RecordsController;
class SessionLifecycle;

// The menu of a button that loads a saved paper, daily ones or full ones: one entry per paper. A long
// history holds hundreds of papers, so the entries are made again only when the papers listed change.
class SavedPapersMenu {
public:
    using Label = std::function<QString(const learnkit::ExamPaper&)>;

    // What the menu reads and calls.
    struct Parts {
        const RecordsController& records;
        const CourseSelectionController& selection;
        const SessionLifecycle& session;
        PaperPreparationController& papers;
    };

    SavedPapersMenu(const Parts& parts, bool daily, QPushButton& button, QMenu& menu, Label label);

    // Lists the saved papers; the button shows only when there is one, usable while nothing runs.
    void refresh();

private:
    Parts parts_;
    bool daily_;
    QPushButton& button_;
    QMenu& menu_;
    Label label_;
    std::vector<learnkit::Uuid> shown_; // the entries' papers
};

} // namespace learnapp
