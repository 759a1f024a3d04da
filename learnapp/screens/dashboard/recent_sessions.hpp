#pragma once

#include "learnapp/screens/common/card.hpp"

class QTableView;

namespace learnapp {

class CurrentStudentViews;
class RecentSessionList;

// The student's last five sessions, oldest first: start, number of chapters and how each ended.
// Shown only when the student has a session.
class RecentSessions final : public Card {
public:
    explicit RecentSessions(const CurrentStudentViews& views, QWidget* parent = nullptr);

    void refresh();

private:
    const CurrentStudentViews& views_;
    RecentSessionList* sessions_;
    QTableView* table_;
};

} // namespace learnapp
