#include "learnapp/screens/dashboard/recent_sessions.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

RecentSessions::RecentSessions(AppModel& model, QWidget* parent)
    : Card(palette::panel(), 14, parent), model_(model), rows_{makeRow(), makeRow(), makeRow(), makeRow(), makeRow()}
{
    setObjectName("dashboard.recentSessions");
    auto* title = style::label("dashboard.recentTitle", style::font(15, QFont::DemiBold));
    title->setText(QStringLiteral("最近练习"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(12);
    column->addWidget(title);
    for (const auto& row : rows_) column->addWidget(row.widget);
}

RecentSessions::Row RecentSessions::makeRow()
{
    Row row{nullptr, style::label("dashboard.sessionStarted", style::font(12), palette::muted()),
            style::label("dashboard.sessionChapters", style::font(12), palette::muted()),
            style::label("dashboard.sessionState", style::font(12), palette::muted())};
    row.widget = style::row({row.started, nullptr, row.chapters, row.state}, 12);
    row.widget->setObjectName("dashboard.recentSession");
    return row;
}

void RecentSessions::refresh()
{
    const auto sessions = model_.studentSessions();
    setVisible(!sessions.empty());
    const auto shown = std::min(sessions.size(), shownCount);
    const auto first = sessions.size() - shown;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const auto& row = rows_[i];
        row.widget->setVisible(i < shown);
        if (i >= shown) continue;
        const auto& session = sessions[first + i];
        row.started->setText(dateTimeText(session.startedAt, TimeStyle::shortened));
        row.chapters->setText(QStringLiteral("%1 个章节").arg(session.chapterIDs.size()));
        if (session.interrupted) {
            row.state->setText(QStringLiteral("中断记录"));
            style::setTextColour(row.state, palette::orange());
        } else {
            row.state->setText(session.endedAt ? QStringLiteral("已结束") : QStringLiteral("未结束"));
            style::setTextColour(row.state, palette::muted());
        }
    }
}

} // namespace learnapp
