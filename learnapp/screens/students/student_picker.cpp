/*
 * Fills a combo box with profile names whose item data is the id as text, and turns a pick back
 * into that id.
 */
#include "learnapp/screens/students/student_picker.hpp"

#include <QSignalBlocker>

namespace learnapp {

StudentPicker::StudentPicker(const char* objectName, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QString::fromUtf8(objectName));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

void StudentPicker::list(const std::vector<learnkit::StudentProfile>& profiles, const learnkit::Uuid& selected)
{
    // Keeps clear() and the index changes below from reaching listeners as if the selection had
    // been changed.
    const QSignalBlocker blocker(this);
    clear();
    for (const auto& profile : profiles) {
        addItem(QString::fromStdString(profile.name), QString::fromStdString(profile.id.string()));
        if (profile.id == selected) setCurrentIndex(count() - 1);
    }
}

learnkit::Uuid StudentPicker::selectedID() const
{
    // With no entry, or data that does not parse, the result is a default-constructed id.
    return learnkit::Uuid::parse(currentData().toString().toStdString()).value_or(learnkit::Uuid());
}

void StudentPicker::onChosen(std::function<void(const learnkit::Uuid&)> chosen)
{
    // activated is emitted for user picks, even of the entry already shown.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this, chosen = std::move(chosen)] { chosen(selectedID()); });
}

} // namespace learnapp
