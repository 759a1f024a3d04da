#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QString>

#include <optional>
#include <string>

#include <utility>
#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace learnapp {

class AIController;
class CourseSelectionController;
class CurrentStudentViews;
class SettingsController;

// The running evaluation of the session beside the question: score, answer counts, chapter
// coverage and one bar per selected chapter.
class ScorePanel final : public Card {
public:
    ScorePanel(const CurrentStudentViews& views, const CourseSelectionController& selection, const SettingsController& settings,
               const AIController& ai, QWidget* parent = nullptr);

    void refresh();

private:
    struct ChapterEntry {
        std::string id;
        QWidget* row;
        QLabel* title;
        QLabel* percent;
        QProgressBar* bar;
    };
    void showChapters(const std::vector<std::pair<std::string, std::string>>& shown);
    ChapterEntry addChapterRow();

    const CurrentStudentViews& views_;
    const CourseSelectionController& selection_;
    const SettingsController& settings_;
    const AIController& ai_;
    QLabel* grade_;
    QLabel* outOf_;
    QLabel* basis_;
    QLabel* total_;
    QLabel* aiGrading_;
    QLabel* pending_;
    QLabel* coverage_;
    QVBoxLayout* chapterList_;
    std::vector<std::pair<std::string, std::string>> shownChapters_;
    std::vector<ChapterEntry> chapterEntries_;
};

// A chapter's percentage as shown: "83%", or "未评估" without a value.
QString chapterPercentText(const std::optional<double>& percentage);

} // namespace learnapp
