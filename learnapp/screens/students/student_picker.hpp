#pragma once

#include "learnkit/records/student_profile.hpp"
#include "learnkit/support/uuid.hpp"

#include <QComboBox>

#include <functional>
#include <vector>

namespace learnapp {

// The stored profiles by name, in stored order, each standing for its id.
class StudentPicker final : public QComboBox {
public:
    explicit StudentPicker(const char* objectName, QWidget* parent = nullptr);

    // Lists the profiles and shows `selected`, without reporting a choice.
    void list(const std::vector<learnkit::StudentProfile>& profiles, const learnkit::Uuid& selected);
    learnkit::Uuid selectedID() const;
    // Runs when the user picks an entry.
    void onChosen(std::function<void(const learnkit::Uuid&)> chosen);
};

} // namespace learnapp
