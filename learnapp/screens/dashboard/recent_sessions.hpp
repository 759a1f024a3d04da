#pragma once

#include "learnapp/screens/common/card.hpp"

class QTableView;

namespace learnapp {

class AppModel;
class RecentSessionList;

// The student's last five sessions, oldest first: start, number of chapters and how each ended.
// Shown only when the student has a session.
class RecentSessions final : public Card {
public:
    explicit RecentSessions(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    RecentSessionList* sessions_;
    QTableView* table_;
};

} // namespace learnapp
