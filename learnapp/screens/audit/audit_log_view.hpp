#pragma once

#include "learnapp/screens/common/card.hpp"

class QCheckBox;
class QLabel;
class QListView;

namespace learnapp {

class CurrentStudentViews;
class NavigationController;
class RecordExports;
class RecordsController;
class AuditLogModel;

// The audit log of the current student, newest first, optionally only its anomalies. It changes
// no record: besides closing, it only exports the records.
class AuditLogView final : public Card {
public:
    // What the sheet reads and calls.
    struct Parts {
        const RecordsController& records;
        const CurrentStudentViews& views;
        RecordExports& exports;
        NavigationController& navigation;
    };

    AuditLogView(const Parts& parts, bool anomaliesOnly, QWidget* parent = nullptr);

private:
    // New events join the list without moving the rows the user scrolled to.
    void refresh();

    Parts parts_;
    QLabel* count_;
    QCheckBox* anomaliesOnly_;
    AuditLogModel* entries_;
    QListView* list_;
    QWidget* empty_;
};

} // namespace learnapp
