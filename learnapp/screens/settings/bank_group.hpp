#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

struct SettingsParts;

// The question-bank part of the settings: the current source, the bank actions (they act at once
// and report through the alert) and the bank server's address, which is part of the form.
class BankGroup final : public QWidget {
public:
    explicit BankGroup(const SettingsParts& parts, QWidget* parent = nullptr);

    void load(const std::string& endpoint);
    std::string endpoint() const;
    void refresh();

private:
    void sync();

    const SettingsParts& parts_;
    QLabel* source_;
    QPushButton* exportSamples_;
    QLineEdit* endpoint_;
    QPushButton* sync_;
};

} // namespace learnapp
