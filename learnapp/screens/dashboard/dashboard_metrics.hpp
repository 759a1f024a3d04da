#pragma once

#include "learnapp/screens/dashboard/dashboard_parts.hpp"
#include <QString>
#include <QWidget>

#include <array>

class QHBoxLayout;

namespace learnapp {

class MetricCard;

// The dashboard's three tiles: graded answers, the last score and the chapters chosen. A tile is
// built once; its figure and unit change in place.
class DashboardMetrics final : public QWidget {
public:
    explicit DashboardMetrics(const DashboardParts& parts, QWidget* parent = nullptr);

    void refresh();

private:
    struct Tile {
        Tile(const char* objectName, QString title, QString icon)
            : objectName(objectName), title(std::move(title)), icon(std::move(icon))
        {
        }

        const char* objectName;
        QString title;
        QString icon;
        MetricCard* card = nullptr;
    };
    void show(Tile& tile, const QString& value, const QString& unit);

    const CurrentStudentViews& views_;
    const CourseSelectionController& selection_;
    const SettingsController& settings_;
    QHBoxLayout* row_;
    std::array<Tile, 3> tiles_;
};

} // namespace learnapp
