#pragma once

#include "learnapp/controller/app_model.hpp"

#include <QStackedWidget>

#include <functional>
#include <optional>
#include <string>

namespace learnapp {

class AppModel;
class AuditBanner;
class SheetHost;

// The main window's one view: the full-window screen the controller's state calls for (practice,
// mock exam, dashboard or member login), the audit-write banner above it, and every sheet and the
// message alert as overlays. It holds no state of its own.
class RootView final : public QStackedWidget {
public:
    explicit RootView(AppModel& model, QWidget* parent = nullptr);

    SheetHost& sheets() { return *sheets_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void placeOverlays();
    void addSheets();
    // A sheet shown while the flag is true.
    std::function<std::optional<QString>()> presentedWhile(AppModel::Sheet sheet) const;

    AppModel& model_;
    QWidget* practice_;
    QWidget* mock_;
    QWidget* dashboard_;
    QWidget* login_;
    AuditBanner* banner_;
    SheetHost* sheets_;
};

} // namespace learnapp
