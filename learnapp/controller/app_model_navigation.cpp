// The overlay's wiring: the cloud component keeps its own sheet, the student is asked for the
// profile only when signed in or working locally, and an accepted password opens its sheet. At the
// gate a wrong password is audited and an accepted exit ends the session.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_wiring.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::wireNavigation()
{
    navigation_ = std::make_unique<NavigationController>(
        NavigationController::Host{
            .recordsLoading = [this] { return records_->loading(); },
            .openCloudAccount = [this] { cloud_->openCloudAccount(); },
            .closeCloudAccount = [this] { cloud_->closeCloudAccount(); },
            .cloudAccountVisible = [this] { return cloud_->cloudVisible(); },
            // Signed out and not working locally: the login screen comes first.
            .studentEntryAllowed
            = [this] { return (cloud_->cloudSession() || cloud_->cloudLocalMode()) && canManagePersonalProfile(); },
            .takeGateDestination = [this] { return gate_->takeDestination(); },
        },
        this);
    connect(navigation_.get(), &NavigationController::changed, this, &AppModel::publish);
}

void AppModel::wireGate()
{
    // Every administrator entry leads to the records.
    gate_ = std::make_unique<GateController>(clock_, defaults, administratorRecord,
                                             [this] { return session_.idle() && !records_->loading(); });
    connect(gate_.get(), &GateController::changed, this, &AppModel::publish);
    connect(gate_.get(), &GateController::wrongPassword, this, [this](Gate asked) {
        appendAudit(AuditKind::authenticationFailed,
                    asked == Gate::exit ? "结束练习时管理员密码验证失败。" : "进入管理员界面时密码验证失败。");
    });
    connect(gate_.get(), &GateController::exitAccepted, this, [this] { sessionWiring->end().endSessionByAdministrator(); });
}

} // namespace learnapp
