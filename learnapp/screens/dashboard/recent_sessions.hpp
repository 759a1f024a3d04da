#pragma once

#include "learnapp/screens/common/card.hpp"

#include <array>

class QLabel;

namespace learnapp {

class AppModel;

// The student's last five sessions, oldest first: start, number of chapters and how each ended.
// Shown only when the student has a session.
class RecentSessions final : public Card {
public:
    static constexpr std::size_t shownCount = 5;

    explicit RecentSessions(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    struct Row {
        QWidget* widget;
        QLabel* started;
        QLabel* chapters;
        QLabel* state;
    };
    static Row makeRow();

    AppModel& model_;
    std::array<Row, shownCount> rows_;
};

} // namespace learnapp
