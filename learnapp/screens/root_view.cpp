#include "learnapp/screens/root_view.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/screens/answer_review.hpp"
#include "learnapp/screens/audit_banner.hpp"
#include "learnapp/screens/audit_log_sheet.hpp"
#include "learnapp/screens/dashboard_view.hpp"
#include "learnapp/screens/entry_screen.hpp"
#include "learnapp/screens/learning/course_detail_view.hpp"
#include "learnapp/screens/message_alert.hpp"
#include "learnapp/screens/palette.hpp"
#include "learnapp/screens/password_sheet.hpp"
#include "learnapp/screens/placeholder.hpp"
#include "learnapp/screens/practice_screen.hpp"
#include "learnapp/screens/reports/learning_reports_view.hpp"
#include "learnapp/screens/settings_sheet.hpp"
#include "learnapp/screens/sheet_host.hpp"
#include "learnapp/screens/style.hpp"
#include "learnapp/screens/students/student_profile_view.hpp"

namespace learnapp {
namespace {

QWidget* named(QWidget* screen, const char* objectName)
{
    screen->setObjectName(QString::fromUtf8(objectName));
    return screen;
}

} // namespace

RootView::RootView(AppModel& model, QWidget* parent)
    : QStackedWidget(parent), model_(model), practice_(named(new PracticeView(model_), "root.practice")),
      mock_(placeholderScreen("root.mock", QStringLiteral("模拟考试"))),
      dashboard_(named(new DashboardView(model_), "root.dashboard")),
      login_(named(new EntryScreen(model_), "root.login")), banner_(new AuditBanner(model_, this)),
      sheets_(new SheetHost(this))
{
    setObjectName("root");
    setMinimumSize(960, 680);
    setPalette(palette::darkScheme());
    setAutoFillBackground(true);
    setStyleSheet(style::windowSheet());
    for (QWidget* screen : {practice_, mock_, dashboard_, login_}) addWidget(screen);
    addSheets();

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
        .make = [this] { return new PasswordGate(model_, *model_.gate()); },
        .close = [this] { model_.set(&AppModel::gate, std::nullopt); },
        .closable = [this] { return !model_.verifying(); },
        .dismissed = [this] { model_.gateDismissed(); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(&AppModel::settingsVisible),
        .make = [this] { return new SettingsView(model_); },
        .close = [this] { model_.set(&AppModel::settingsVisible, false); },
        .closable = [this] { return settingsDismissable(model_); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(&AppModel::reviewVisible),
        .make = [this] { return new AnswerReviewView(model_); },
        .close = [this] { model_.set(&AppModel::reviewVisible, false); },
    });
    sheets_->addSheet({
        .presented = presentedWhile(&AppModel::auditVisible),
        .make = [this] { return new AuditLogView(model_, true); },
        .close = [this] { model_.set(&AppModel::auditVisible, false); },
    });
    sheets_->addSheet({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.reports().reportsVisible()) return std::nullopt;
            return QStringLiteral("shown");
        },
        .make = [this] { return new LearningReportsView(model_.students(), model_.reports()); },
        .close = [this] { model_.reports().closeReports(); },
    });
    addPlaceholderSheet(&AppModel::studyGuideVisible, "studyGuide", QStringLiteral("学习使用指南"), {760, 640});
    addPlaceholderSheet(&AppModel::studyScheduleVisible, "studySchedule", QStringLiteral("六科与周末计划"), {760, 640});
    sheets_->addSheet({
        .presented = presentedWhile(&AppModel::studentProfileVisible),
        .make = [this] { return new StudentProfileView(model_, model_.students()); },
        .close = [this] { model_.set(&AppModel::studentProfileVisible, false); },
        .closable = [this] { return !model_.studentEntryRequired(); },
    });
    addPlaceholderSheet(&AppModel::cloudVisible, "cloud", QStringLiteral("会员登录与云端备份"), {760, 620});
    sheets_->addSheet({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.detailCourseCode()) return std::nullopt;
            return QString::fromStdString(*model_.detailCourseCode());
        },
        .make = [this] {
            return new CourseDetailView(model_.students(), *model_.detailCourseCode(),
                                        [this] { model_.set(&AppModel::detailCourseCode, std::nullopt); });
        },
        .close = [this] { model_.set(&AppModel::detailCourseCode, std::nullopt); },
    });

    sheets_->setAlert({
        .presented = [this]() -> std::optional<QString> {
            if (!model_.message()) return std::nullopt;
            return QStringLiteral("message");
        },
        .make = [this] { return new MessageAlert(model_); },
        .close = [this] { model_.set(&AppModel::message, std::nullopt); },
    });
}

void RootView::addPlaceholderSheet(Field<bool> AppModel::*flag, const char* objectName, const QString& title, QSize size)
{
    auto close = [this, flag] { model_.set(flag, false); };
    sheets_->addSheet({
        .presented = presentedWhile(flag),
        .make = [=] { return placeholderSheet(objectName, title, size, close); },
        .close = close,
    });
}

std::function<std::optional<QString>()> RootView::presentedWhile(Field<bool> AppModel::*flag) const
{
    return [this, flag]() -> std::optional<QString> {
        if (!(model_.*flag)()) return std::nullopt;
        return QStringLiteral("shown");
    };
}

void RootView::follow()
{
    QWidget* screen = login_;
    if (model_.active())
        screen = model_.mockSession() ? mock_ : practice_;
    else if ((model_.cloudSession() || model_.cloudLocalMode()) && !model_.cloudRestoring())
        screen = dashboard_;
    setCurrentWidget(screen);

    banner_->refresh();
    sheets_->follow();
    // What lies under a sheet does not react; the dashboard also not while a cloud operation runs.
    const bool covered = sheets_->presenting();
    for (QWidget* page : {practice_, mock_, login_, static_cast<QWidget*>(banner_)}) page->setEnabled(!covered);
    dashboard_->setEnabled(!covered && !model_.cloudBusy());
    placeOverlays();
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
