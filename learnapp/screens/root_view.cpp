#include "learnapp/screens/root_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/screens/audit/audit_banner.hpp"
#include "learnapp/screens/audit/audit_log_view.hpp"
#include "learnapp/screens/cloud/cloud_account_view.hpp"
#include "learnapp/screens/common/built_in_parts.hpp"
#include "learnapp/screens/common/interface_locale.hpp"
#include "learnapp/screens/common/message_alert.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/dashboard/dashboard_view.hpp"
#include "learnapp/screens/gate/password_gate.hpp"
#include "learnapp/screens/learning/course_detail_view.hpp"
#include "learnapp/screens/mock/mock_practice_view.hpp"
#include "learnapp/screens/practice/practice_view.hpp"
#include "learnapp/screens/reports/learning_reports_view.hpp"
#include "learnapp/screens/review/answer_review_view.hpp"
#include "learnapp/screens/settings/settings_view.hpp"
#include "learnapp/screens/students/student_profile_view.hpp"
#include "learnapp/screens/study/study_guide_cards.hpp"
#include "learnapp/screens/study/study_guide_view.hpp"
#include "learnapp/screens/study/study_schedule_view.hpp"

#include <QTimer>

namespace learnapp {

RootView::RootView(AppModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), banner_(new AuditBanner(model_, this)), sheets_(new SheetHost(this))
{
    practice_ = {"root.practice", [this] { return new PracticeView(model_, this); }};
    mock_ = {"root.mock", [this] { return new MockPracticeView(model_, true, this); }};
    dashboard_ = {"root.dashboard", [this] { return new DashboardView(model_, this, DashboardView::Making::inParts); }};
    login_ = {"root.login", [this] { return new CloudAccountView(model_, true, this); }};
    setObjectName("root");
    setMinimumSize(960, 680);
    setPalette(palette::darkScheme());
    setLocale(interfaceLocale()); // every screen and sheet inherits it
    setAutoFillBackground(true);
    setStyleSheet(style::windowSheet());
    addSheets();
    // A zero timer comes after the events posted before it: a part is made after the drawing and
    // painting the part before it asked for, not together with them.
    buildingAhead_.setSingleShot(true);
    buildingAhead_.setInterval(0);
    connect(&buildingAhead_, &QTimer::timeout, this, &RootView::buildOneAhead);

    connect(&model_, &AppModel::changed, this, &RootView::follow);
    // Queued: a sheet's own button may have changed what is presented.
    connect(&model_.reports(), &ReportsController::changed, this, &RootView::follow, Qt::QueuedConnection);
    follow();
}

void RootView::addSheets()
{
    sheets_->addSheet({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.gate()) return std::nullopt;
            return QString::fromUtf8(AppModel::rawValue(*model_.gate()));
        },
        .make = [this](QWidget* host) { return new PasswordGate(model_, *model_.gate(), host); },
        .close = [this] { model_.closeGate(); },
        .closable = [this] { return !model_.verifying(); },
        .dismissed = [this] { model_.gateDismissed(); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::settings),
        .make = [this](QWidget* host) { return new SettingsView(model_, host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::settings); },
        .closable = [this] { return settingsDismissable(model_); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::review),
        .make = [this](QWidget* host) { return new AnswerReviewView(model_, host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::review); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::audit),
        .make = [this](QWidget* host) { return new AuditLogView(model_, true, host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::audit); },
    });
    sheets_->addSheet({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.reports().reportsVisible()) return std::nullopt;
            return QStringLiteral("shown");
        },
        .make = [this](QWidget* host) { return new LearningReportsView(model_.students(), model_.reports(), host); },
        .close = [this] { model_.reports().closeReports(); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::studyGuide),
        .make
        = [this](QWidget* host) { return new StudyGuideView(model_, QStringLiteral("每天怎么学"), studyGuideSections(), host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::studyGuide); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::studySchedule),
        .make = [this](QWidget* host) { return new StudyScheduleView(model_, false, host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::studySchedule); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::studentProfile),
        .make = [this](QWidget* host) { return new StudentProfileView(model_, model_.students(), host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::studentProfile); },
        .closable = [this] { return !model_.studentEntryRequired(); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(AppModel::Sheet::cloud),
        .make = [this](QWidget* host) { return new CloudAccountView(model_, false, host); },
        .close = [this] { model_.dismiss(AppModel::Sheet::cloud); },
        .closable = [this] { return !model_.cloudBusy(); },
    });
    sheets_->addSheet({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.detailCourseCode()) return std::nullopt;
            return QString::fromStdString(*model_.detailCourseCode());
        },
        .make =
            [this](QWidget* host) {
                return new CourseDetailView(
                    model_.students(), *model_.detailCourseCode(), [this] { model_.dismiss(AppModel::Sheet::courseDetail); },
                    host);
            },
        .close = [this] { model_.dismiss(AppModel::Sheet::courseDetail); },
    });

    sheets_->setAlert({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.message()) return std::nullopt;
            return QStringLiteral("message");
        },
        .make = [this](QWidget* host) { return new MessageAlert(model_, host); },
        .close = [this] { model_.dismissMessage(); },
    });
}

std::function<std::optional<QString>()> RootView::presentedWhile(AppModel::Sheet sheet) const
{
    return [this, sheet]() -> std::optional<QString> {
        if (!model_.presented(sheet)) return std::nullopt;
        return QStringLiteral("shown");
    };
}

QWidget* RootView::built(Screen& screen)
{
    if (!screen.widget) {
        screen.widget = screen.make();
        screen.widget->setObjectName(QString::fromUtf8(screen.name));
        addWidget(screen.widget);
    }
    return screen.widget;
}

void RootView::paintEvent(QPaintEvent* event)
{
    QStackedWidget::paintEvent(event);
    buildAhead();
}

void RootView::buildAhead()
{
    if (aheadStarted_) return;
    aheadStarted_ = true;
    buildNextTurn();
}

void RootView::buildNextTurn()
{
    aheadPacing_.asked();
    buildingAhead_.start();
}

// The screens a student is likely to need next, each (and each part of one made in parts) in a
// turn of its own so that input and painting get through between them.
void RootView::buildOneAhead()
{
    // What was posted before the timer (the drawing or painting the last part asked for) may run long.
    if (aheadPacing_.waitAnotherTurn()) return buildNextTurn();
    for (Screen* screen : {&dashboard_, &practice_, &mock_, &login_}) {
        if (screen->widget) {
            auto* parts = dynamic_cast<BuiltInParts*>(screen->widget);
            if (!parts || !parts->buildNextPart()) continue;
        } else {
            built(*screen);
        }
        applyCover();
        buildNextTurn();
        return;
    }
}

QWidget* RootView::whole(Screen& screen)
{
    QWidget* widget = built(screen);
    if (auto* parts = dynamic_cast<BuiltInParts*>(widget)) parts->buildRest();
    return widget;
}

// Before the window is up, and whenever the records are there to show, a screen is made whole.
// While they are not (still being read, or unreadable), a screen made in parts comes with what it has
// and gets the rest a part per turn (the dashboard's parts come first in the build-ahead): switched to
// as soon as the window is up, it would otherwise hold the window up for all of them in one turn.
QWidget* RootView::switchedTo(Screen& screen)
{
    if (!isVisible() || model_.recordsUsable()) return whole(screen);
    QWidget* widget = built(screen);
    auto* parts = dynamic_cast<BuiltInParts*>(widget);
    if (parts && parts->buildNextPart()) buildAhead();
    return widget;
}

void RootView::follow()
{
    Screen* screen = &login_;
    if (model_.active())
        screen = model_.mockSession() ? &mock_ : &practice_;
    else if ((model_.cloudSession() || model_.cloudLocalMode()) && !model_.cloudRestoring())
        screen = &dashboard_;
    setCurrentWidget(switchedTo(*screen));

    banner_->refresh();
    sheets_->follow();
    applyCover();
    placeOverlays();
}

// What lies under a sheet does not react; the dashboard also not while a cloud operation runs.
void RootView::applyCover()
{
    const bool covered = sheets_->presenting();
    banner_->setEnabled(!covered);
    for (const Screen* screen : {&practice_, &mock_, &login_})
        if (screen->widget) screen->widget->setEnabled(!covered);
    if (dashboard_.widget) dashboard_.widget->setEnabled(!covered && !model_.cloudBusy());
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    placeOverlays();
}

void RootView::placeOverlays()
{
    int bannerHeight = 0;
    if (!banner_->isHidden())
        bannerHeight = banner_->hasHeightForWidth() ? banner_->heightForWidth(width()) : banner_->sizeHint().height();
    banner_->setGeometry(0, 0, width(), bannerHeight);
    setContentsMargins(0, bannerHeight, 0, 0);
    sheets_->setGeometry(rect());
}

} // namespace learnapp
