#pragma once

#include "learnapp/screens/common/card.hpp"

class QLabel;
class QPushButton;

namespace learnapp {

class RecordsController;

// Shown above every screen while audit events could not be saved, with a retry.
class AuditBanner final : public Card {
public:
    explicit AuditBanner(RecordsController& records, QWidget* parent = nullptr);

    void refresh();

private:
    void retry();

    RecordsController& records_;
    QLabel* text_;
    QPushButton* retry_;
};

} // namespace learnapp
