#include "learnapp/screens/common/saved_papers_menu.hpp"

#include "learnapp/controller/app_model.hpp"

#include <QMenu>
#include <QPushButton>

namespace learnapp {

std::vector<const learnkit::ExamPaper*> savedPapers(const AppModel& model, bool daily)
{
    std::vector<const learnkit::ExamPaper*> papers;
    const auto& stored = model.store().examPapers;
    for (auto paper = stored.rbegin(); paper != stored.rend(); ++paper) {
        const auto& blueprint = paper->blueprint;
        if (blueprint.isDailyPractice() != daily || blueprint.courseCode != model.selection().courseCode()) continue;
        if (blueprint.tier && *blueprint.tier != model.selection().courseTier()) continue;
        papers.push_back(&*paper);
    }
    return papers;
}

SavedPapersMenu::SavedPapersMenu(QPushButton& button, QMenu& menu, Label label, std::function<void(const learnkit::Uuid&)> use)
    : button_(button), menu_(menu), label_(std::move(label)), use_(std::move(use))
{
}

void SavedPapersMenu::show(const std::vector<const learnkit::ExamPaper*>& papers)
{
    button_.setVisible(!papers.empty());
    std::vector<learnkit::Uuid> ids;
    ids.reserve(papers.size());
    for (const auto* paper : papers) ids.push_back(paper->id);
    if (ids == shown_) return;
    shown_ = std::move(ids);
    menu_.clear();
    for (const auto* paper : papers) {
        auto* entry = menu_.addAction(label_(*paper));
        QObject::connect(entry, &QAction::triggered, &menu_, [use = use_, id = paper->id] { use(id); });
    }
}

} // namespace learnapp
