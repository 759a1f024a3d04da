#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// The full-window start screen while nobody is signed in and local work was not chosen: the
// member login (its form arrives with the cloud account) and the choice to work with this
// machine's records.
class EntryScreen final : public QWidget {
public:
    explicit EntryScreen(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    void useLocalRecords();

    AppModel& model_;
    QLabel* title_;
    QLabel* member_;
    QLabel* status_;
    QPushButton* useLocal_;
};

} // namespace learnapp
