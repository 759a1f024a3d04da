// The overlay's wiring: the cloud component keeps its own sheet, the student is asked for the
// profile only when signed in or working locally, and an accepted password opens its sheet.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"

namespace learnapp {

void AppModel::wireNavigation()
{
    navigation_ = std::make_unique<NavigationController>(
        NavigationController::Host{
            .recordsLoading = [this] { return recordsLoading(); },
            .openCloudAccount = [this] { cloud_->openCloudAccount(); },
            .closeCloudAccount = [this] { cloud_->closeCloudAccount(); },
            .cloudAccountVisible = [this] { return cloud_->cloudVisible(); },
            // Signed out and not working locally: the login screen comes first.
            .studentEntryAllowed = [this] { return (cloudSession() || cloudLocalMode()) && canManagePersonalProfile(); },
            .takeGateDestination = [this] { return gate_->takeDestination(); },
        },
        this);
    connect(navigation_.get(), &NavigationController::changed, this, &AppModel::publish);
}

} // namespace learnapp
