#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnapp/screens/common/turn_pacing.hpp"

#include <QStackedWidget>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

namespace learnapp {

class AuditBanner;
class SheetHost;

// The main window's one view: the full-window screen the controller's state calls for (practice,
// mock exam, dashboard or member login), the audit-write banner above it, and every sheet and the
// message alert as overlays. It keeps none of the controller's state, only which screens it has
// built: a screen is built when first called for or, after the first paint, ahead of need in turns of
// the event loop, so the first window comes up at the cost of the screen it shows. A screen made in
// parts that is called for while the window is up and the records are not yet there comes with the
// parts it has; the rest follow.
class RootView final : public QStackedWidget {
public:
    explicit RootView(AppModel& model, QWidget* parent = nullptr);

    SheetHost& sheets() { return *sheets_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Screen {
        const char* name = nullptr;
        // Made as a child of the root: moved in afterwards, every widget of it would take on the
        // window's style again.
        std::function<QWidget*()> make;
        QWidget* widget = nullptr;
    };

    QWidget* built(Screen& screen);
    // Built with all its parts.
    QWidget* whole(Screen& screen);
    QWidget* switchedTo(Screen& screen);
    void buildAhead();
    void buildNextTurn();
    void buildOneAhead();
    void follow();
    void applyCover();
    void placeOverlays();
    void addSheets();
    // A sheet shown while the flag is true.
    std::function<std::optional<QString>()> presentedWhile(AppModel::Sheet sheet) const;

    AppModel& model_;
    PaperScreenParts papers_;
    Screen practice_;
    Screen mock_;
    Screen dashboard_;
    Screen login_;
    bool aheadStarted_ = false;
    QTimer buildingAhead_;
    TurnPacing aheadPacing_;
    AuditBanner* banner_;
    SheetHost* sheets_;
};

} // namespace learnapp
