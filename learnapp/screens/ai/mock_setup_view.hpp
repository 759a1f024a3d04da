#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnapp/screens/common/saved_papers_menu.hpp"

#include <QStringList>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace learnapp {

class PaperGenerationProgressView;

// The weekly full mock of one paper component: choose the component, generate a new paper with
// the AI service (with its progress) or load a saved one, then export it or start the timed mock.
// Everything it shows is the controller's; it only calls the controller's paper operations.
class MockSetupView final : public Card {
public:
    explicit MockSetupView(const PaperScreenParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    QWidget* componentPicker();
    QWidget* preparedRow();
    void refreshComponents();

    PaperScreenParts parts_;
    QComboBox* component_ = nullptr;
    QStringList componentIDs_; // the picker's entries after "请选择试卷"
    QLabel* score_;
    QPushButton* generate_;
    QPushButton* cancel_;
    PaperGenerationProgressView* progress_;
    QPushButton* saved_;
    QMenu* savedMenu_;
    SavedPapersMenu savedPapers_;
    QWidget* prepared_ = nullptr;
    QLabel* preparedTitle_ = nullptr;
    QPushButton* start_ = nullptr;
};

} // namespace learnapp
