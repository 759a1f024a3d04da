#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/support/uuid.hpp"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace learnapp {

class CloudAccountController;
class NavigationController;
class DailyCourseTargetsEditor;
class StudentPicker;
class StudentsController;

// The student's own sheet: choose an existing profile, create one, or edit one's name, report time
// zone, weekly days and daily targets, without the administrator password. As the mandatory entry
// step it cannot be closed; the controller closes it after a profile was used or saved.
class StudentProfileView final : public Card {
public:
    StudentProfileView(NavigationController& navigation, const CloudAccountController& cloud, StudentsController& students,
                       QWidget* parent = nullptr);

    void load();
    void create();

    // The zones offered: the edited one, the machine's and five fixed ones, sorted, once each.
    static QStringList zones(const QString& edited);

private:
    void refresh();
    void fillZones();
    void use();
    void save();
    void showError(const QString& text);

    NavigationController& navigation_;
    const CloudAccountController& cloud_;
    StudentsController& students_;
    learnkit::Uuid selectedID_ = learnkit::Uuid::random();
    bool creating_ = false;

    QLabel* title_;
    QPushButton* close_;
    QWidget* choose_;
    StudentPicker* picker_;
    QLabel* pickNote_;
    QPushButton* back_;
    QWidget* form_;
    QLabel* formHeading_;
    QLineEdit* name_;
    QComboBox* zone_;
    DailyCourseTargetsEditor* targets_;
    QSpinBox* days_;
    QPushButton* save_;
    QLabel* error_;
    QLabel* membership_;
};

} // namespace learnapp
