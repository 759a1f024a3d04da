#pragma once

#include "learnapp/platform/assessment_backend.hpp"
#include "learnapp/platform/lock_port.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWidget;
class QWindow;

namespace learnapp {

class CoverWindow;
class DisplayWatcher;
class LockInputFilter;
class SleepWatcher;
namespace x11 {
class DesktopWatcher;
}

// Turns the main window into the locked practice window and back: focus mode (full screen,
// frameless, above other windows, keyboard grabbed, menu bar hidden, covers on every other screen,
// the input filter and the foreground watch) and strict mode (an assessment session first, focus
// mode once it has begun). Main thread only.
class LockController final : public QObject, public LockPort, private AssessmentDelegate {
    Q_OBJECT
public:
    LockController(LockClient& model, QWidget& window,
                   std::unique_ptr<AssessmentBackend> backend = std::make_unique<UnavailableAssessmentBackend>(),
                   QDBusConnection sleepBus = QDBusConnection::systemBus());
    ~LockController() override;

    // LockPort
    void enterFocus() override;
    void beginAssessment() override;
    void restore() override;
    bool isProtected() const override;
    bool isPracticeForeground() const override;
    bool assessmentAvailable() const override;
    bool assessmentHeld() const override { return session_ != nullptr; }
    void setAuthorizedEnd(bool authorized) override { authorizedEnd_ = authorized; }
    void endAssessment() override;

    bool focusApplied() const { return focusApplied_; }
    bool authorizedEnd() const { return authorizedEnd_; }
    bool monitoringForeground() const { return foregroundTimer_ != nullptr; }
    std::vector<QRect> coverGeometries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // AssessmentDelegate: each callback only posts its work to the main thread.
    void assessmentDidBegin(std::shared_ptr<AssessmentSession> session) override;
    void assessmentFailedToBegin(std::shared_ptr<AssessmentSession> session, std::string error) override;
    void assessmentWasInterrupted(std::shared_ptr<AssessmentSession> session, std::string error) override;
    void assessmentDidEnd(std::shared_ptr<AssessmentSession> session) override;

    void coverScreens();
    void startForegroundMonitoring();
    void stopForegroundMonitoring();
    void checkForeground(const std::string& detail);
    void enforceForeground(const std::string& detail);
    void displaysChanged();
    void focusWindowChanged(QWindow* focus);
    void bringToFront();
    void grabKeyboard();
    void applyWindowFlags(Qt::WindowFlags flags);
    bool focusTakenElsewhere() const;
    bool ownsWindow(const QWindow* window) const;

    LockClient& model_;
    QWidget& window_;
    std::unique_ptr<AssessmentBackend> backend_;

    QPoint savedPlace_;
    std::optional<QSize> savedSize_;
    std::optional<Qt::WindowFlags> savedFlags_;
    Qt::WindowStates savedState_;
    bool savedMenuBarVisible_ = false;
    std::vector<std::unique_ptr<CoverWindow>> covers_;
    std::unique_ptr<LockInputFilter> inputFilter_;
    std::unique_ptr<DisplayWatcher> displayWatcher_;
    std::vector<QMetaObject::Connection> foregroundConnections_;
    std::unique_ptr<x11::DesktopWatcher> desktopWatcher_;
    std::unique_ptr<SleepWatcher> sleepWatcher_;
    std::shared_ptr<AssessmentSession> session_;
    bool authorizedEnd_ = false;
    bool focusApplied_ = false;
    std::unique_ptr<QTimer> foregroundTimer_;

    bool keyWindowWasOurs_ = false;
};

} // namespace learnapp
