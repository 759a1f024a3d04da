#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/settings/settings_parts.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class BankGroup;
class GradeDisplayGroup;
class StrictModeGroup;

// Neither closed nor saved while a bank fetch, sample export, calibration run or AI connection
// test is under way.
bool settingsDismissable(const SessionLifecycle& session, const AIController& ai);

// The administrator's settings sheet. Its own form (letter boundaries, grade style, strict mode,
// bank address) is read from the controller when the sheet is made and applied only by "保存设置";
// the bank actions and the embedded panels act at once.
class SettingsView final : public Card {
public:
    explicit SettingsView(const SettingsParts& parts, QWidget* parent = nullptr);

private:
    void load();
    void save();
    void refresh();

    SettingsParts parts_;
    StrictModeGroup* strict_;
    GradeDisplayGroup* grades_;
    BankGroup* bank_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* save_;
};

} // namespace learnapp
