#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class SessionGuard;
class SessionLifecycle;

// Takes the question's place while the session is interrupted: the student resumes without the
// administrator.
class InterruptionCard final : public QWidget {
public:
    InterruptionCard(SessionGuard& guard, const SessionLifecycle& session, QWidget* parent = nullptr);

    void refresh();

private:
    SessionGuard& guard_;
    const SessionLifecycle& session_;
    QLabel* title_;
    QPushButton* resume_;
};

} // namespace learnapp
