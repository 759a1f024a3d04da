#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QHBoxLayout;

namespace learnapp {

class AppModel;
class MetricCard;

// The dashboard's three tiles: graded answers, the last score and the chapters chosen. A tile is
// built once; its figure and unit change in place.
class DashboardMetrics final : public QWidget {
public:
    explicit DashboardMetrics(AppModel& model, QWidget* parent = nullptr);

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

    AppModel& model_;
    QHBoxLayout* row_;
    std::array<Tile, 3> tiles_;
};

} // namespace learnapp
