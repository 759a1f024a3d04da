#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnapp/screens/common/saved_papers_menu.hpp"

class QLabel;
class QMenu;
class QPushButton;

namespace learnapp {

class PaperGenerationProgressView;
class SegmentedPicker;

// The daily timed mini paper of the selected course: its length, the scope and mark budget that
// gives, its generation, the saved papers, the prepared paper and the last mini paper's score. All
// of it is read from the controller at every change; every button calls one controller operation.
class DailyPaperSetupView final : public Card {
public:
    explicit DailyPaperSetupView(const PaperScreenParts& parts, QWidget* parent = nullptr);

private:
    void refresh();
    void showScope(std::int64_t minutes);
    void showPreparedPaper();
    void showLatestScore();

    PaperScreenParts parts_;
    SegmentedPicker* lengths_;
    QLabel* scope_;
    QPushButton* generate_;
    QPushButton* cancel_;
    PaperGenerationProgressView* progress_;
    QPushButton* saved_;
    QMenu* savedMenu_;
    SavedPapersMenu savedPapers_;
    QWidget* prepared_;
    QLabel* preparedFacts_;
    QPushButton* start_;
    QLabel* score_;
};

} // namespace learnapp
