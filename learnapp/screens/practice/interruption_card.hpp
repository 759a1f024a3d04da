#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// Takes the question's place while the session is interrupted: the student resumes without the
// administrator.
class InterruptionCard final : public QWidget {
public:
    explicit InterruptionCard(AppModel& model, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    QLabel* title_;
    QPushButton* resume_;
};

} // namespace learnapp
