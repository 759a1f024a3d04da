#pragma once

#include "learnapp/screens/common/keyed_rows_model.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <QAbstractTableModel>

#include <cstddef>
#include <string>
#include <vector>

namespace learnapp {

// One session as the list shows it.
struct RecentSessionEntry {
    enum class State { ended, open, interrupted };

    learnkit::Uuid id;
    learnkit::Date startedAt;
    std::size_t chapterCount = 0;
    State state = State::ended;

    bool operator==(const RecentSessionEntry&) const = default;
};

// The student's last sessions, oldest first, in three columns: start, number of chapters and how
// the session ended (an interrupted one in orange). Only the student's sessions are given to it.
class RecentSessionList final : public KeyedRowsModel<RecentSessionEntry, QAbstractTableModel> {
public:
    static constexpr std::size_t shownCount = 5;
    // Start, number of chapters, how it ended.
    static constexpr int columns = 3;

    explicit RecentSessionList(QObject* parent = nullptr);

    // Keeps the last `shownCount` of the student's sessions.
    void show(const std::vector<const learnkit::SessionRecord*>& sessions);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string keyOf(const RecentSessionEntry& entry) const override;
};

} // namespace learnapp
