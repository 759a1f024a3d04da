#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QTimer>

class QLabel;

namespace learnapp {

class CurrentStudentViews;
class PracticeSessionController;
class RecordsController;
class SessionGuard;
class SessionLifecycle;
class SettingsController;

// The bar across the top of the practice screen: session mode, focus-switch warnings, the minutes
// since the session started (redrawn every second while shown) and the administrator's end button.
class PracticeStatusBar final : public Card {
public:
    // What the bar reads and calls.
    struct Parts {
        const SessionLifecycle& session;
        const SettingsController& settings;
        const CurrentStudentViews& views;
        const PracticeSessionController& practice;
        const RecordsController& records;
        SessionGuard& guard;
    };

    explicit PracticeStatusBar(const Parts& parts, QWidget* parent = nullptr);

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshElapsed();

    Parts parts_;
    QLabel* status_;
    QWidget* warning_;
    QLabel* warningText_;
    QLabel* elapsed_;
    QTimer ticker_;
};

} // namespace learnapp
