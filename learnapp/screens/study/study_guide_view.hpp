#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace learnapp {

class CurrentStudentViews;
class NavigationController;
class SegmentedPicker;

// How to use the application day by day, in sections of cards. Read-only: only the weekend card
// follows the student's setting, and the close button clears the sheet.
class StudyGuideView final : public Card {
public:
    StudyGuideView(NavigationController& navigation, const CurrentStudentViews& views, QString section,
                   std::vector<QString> sections, QWidget* parent = nullptr);

    // One card: a title and a selectable body.
    static QWidget* card(const QString& title, const QString& body);

private:
    void refresh();

    NavigationController& navigation_;
    const CurrentStudentViews& views_;
    QString section_;
    const std::vector<QString> sections_;
    SegmentedPicker* picker_;
    QVBoxLayout* content_;
    std::optional<std::pair<QString, bool>> drawn_; // the section and weekend setting on screen
};

} // namespace learnapp
