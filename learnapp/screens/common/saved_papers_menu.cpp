/*
 * Fills a button's pop-up menu with the stored papers that fit the current course and tier.
 * refresh() filters the records, sets the button's state and compares the ids with those last
 * shown, and builds new entries only when they differ. Choosing an entry hands that paper's id to
 * the preparation controller.
 */
#include "learnapp/screens/common/saved_papers_menu.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"

#include <QMenu>
#include <QPushButton>

namespace learnapp {

namespace {

// The stored papers of the current course and tier, daily ones or full ones, most recent first.
std::vector<const learnkit::ExamPaper*> savedPapers(const SavedPapersMenu::Parts& parts, bool daily)
{
    std::vector<const learnkit::ExamPaper*> papers;
    const auto& stored = parts.records.store().examPapers;
    for (auto paper = stored.rbegin(); paper != stored.rend(); ++paper) {
        const auto& blueprint = paper->blueprint;
        if (blueprint.isDailyPractice() != daily || blueprint.courseCode != parts.selection.courseCode()) continue;
        // A blueprint without a tier fits both tiers and stays in the list; only a tier that is
        // set and differs drops the paper.
        if (blueprint.tier && *blueprint.tier != parts.selection.courseTier()) continue;
        // These pointers lead into the store's own list, so they serve only within one refresh();
        // what outlasts it is kept as ids.
        papers.push_back(&*paper);
    }
    return papers;
}

} // namespace

SavedPapersMenu::SavedPapersMenu(const Parts& parts, bool daily, QPushButton& button, QMenu& menu, Label label)
    : parts_(parts), daily_(daily), button_(button), menu_(menu), label_(std::move(label))
{
}

void SavedPapersMenu::refresh()
{
    const auto papers = savedPapers(parts_, daily_);
    button_.setVisible(!papers.empty());
    button_.setEnabled(!parts_.session.busy());
    std::vector<learnkit::Uuid> ids;
    ids.reserve(papers.size());
    for (const auto* paper : papers) ids.push_back(paper->id);
    // The button is updated before this return because the session can turn busy or idle while the
    // list stays the same.
    if (ids == shown_) return;
    shown_ = std::move(ids);
    menu_.clear();
    for (const auto* paper : papers) {
        auto* entry = menu_.addAction(label_(*paper));
        QObject::connect(entry, &QAction::triggered, &menu_, [this, id = paper->id] { parts_.papers.useSavedPaper(id); });
    }
}

} // namespace learnapp
