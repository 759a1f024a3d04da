#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace learnapp {

// Sheets and the alert as overlays inside the main window: a top-level dialog could fall behind
// the full-screen stay-on-top window during a lock-down. The host covers its parent, dims it and
// centres the one sheet on show (the first presented, in the order they were added), with the alert
// above it.
//
// follow() re-reads every condition; it runs from the controller's changed(), never from inside a
// sheet's own event handler, so a sheet is deleted only once its handlers have returned.
class SheetHost final : public QWidget {
public:
    struct Sheet {
        // The sheet's identity while it is presented; nothing while it is not. A new identity
        // replaces the sheet with a fresh one.
        std::function<std::optional<QString>()> presented;
        // Builds the content as a child of the given host; it sets its own size. (Built apart and
        // moved in, every widget of it would take on the window's style again.)
        std::function<QWidget*(QWidget* host)> make;
        // Interactive dismissal (Escape): sets the condition back.
        std::function<void()> close;
        // While false, Escape does nothing.
        std::function<bool()> closable = [] { return true; };
        // After the sheet has gone, however it went.
        std::function<void()> dismissed = [] {};
    };

    explicit SheetHost(QWidget* parent);

    void addSheet(Sheet sheet);
    void setAlert(Sheet alert);
    void follow();

    bool presenting() const { return sheet_.widget || alert_.widget; }
    QWidget* currentSheet() const { return sheet_.widget; }
    QWidget* currentAlert() const { return alert_.widget; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Shown {
        const Sheet* sheet = nullptr;
        QString identity;
        QWidget* widget = nullptr;
    };

    void present(Shown& slot, const Sheet* sheet, const std::optional<QString>& identity);
    void place(QWidget* widget);

    std::vector<Sheet> sheets_;
    std::optional<Sheet> alertSheet_;
    Shown sheet_;
    Shown alert_;
    QWidget* alertScrim_; // dims a sheet under the alert
};

} // namespace learnapp
