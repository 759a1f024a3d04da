/*
 * Turns session records into the rows of a short table. show() picks the last sessions, copies the
 * fields it needs into entries and hands them to the base model's update(). data() answers from
 * those entries and not from the records, which therefore need not outlive the call to show().
 */
#include "learnapp/screens/dashboard/recent_session_list.hpp"

#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <algorithm>

namespace learnapp {
namespace {

RecentSessionEntry::State stateOf(const learnkit::SessionRecord& session)
{
    // Tested first, so an interrupted session that also has an end time still counts as
    // interrupted.
    if (session.interrupted) return RecentSessionEntry::State::interrupted;
    return session.endedAt ? RecentSessionEntry::State::ended : RecentSessionEntry::State::open;
}

QString stateText(RecentSessionEntry::State state)
{
    switch (state) {
    case RecentSessionEntry::State::interrupted: return QStringLiteral("中断记录");
    case RecentSessionEntry::State::ended: return QStringLiteral("已结束");
    // An open session leaves the switch for the return below, which also gives the function a
    // result on every path.
    case RecentSessionEntry::State::open: break;
    }
    return QStringLiteral("未结束");
}

} // namespace

RecentSessionList::RecentSessionList(QObject* parent) : KeyedRowsModel(parent) {}

void RecentSessionList::show(const std::vector<const learnkit::SessionRecord*>& sessions)
{
    // The minimum keeps the unsigned subtraction from wrapping. With 8 sessions first is 8 - 5 =
    // 3, so indexes 3 to 7 are kept; with 2 it is 2 - 2 = 0, and an empty list gives no entries.
    const auto first = sessions.size() - std::min(sessions.size(), shownCount);
    std::vector<RecentSessionEntry> entries;
    for (auto i = first; i < sessions.size(); ++i) {
        // The pointers must not be null, as each kept one is read here.
        const auto& session = *sessions[i];
        entries.push_back({session.id, session.startedAt, session.chapterIDs.size(), stateOf(session)});
    }
    update(std::move(entries));
}

// A table's cells have no children, so a valid parent gets no columns.
int RecentSessionList::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

QVariant RecentSessionList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const auto& entry = rowAt(index);
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0) return dateTimeText(entry.startedAt, TimeStyle::shortened);
        if (index.column() == 1) return QStringLiteral("%1 个章节").arg(entry.chapterCount);
        return stateText(entry.state);
    case Qt::ForegroundRole:
        return index.column() == 2 && entry.state == RecentSessionEntry::State::interrupted ? palette::orange()
                                                                                            : palette::muted();
    case Qt::FontRole: return style::font(12);
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignVCenter | (index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight));
    default: return {};
    }
}

// The id identifies a row even when its state or chapter count changes.
std::string RecentSessionList::keyOf(const RecentSessionEntry& entry) const { return entry.id.string(); }

} // namespace learnapp
