#include "learnapp/shell/application_environment.hpp"

#include "learnapp/platform/boot_id.hpp"
#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/dialog_file_chooser.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnapp/platform/libsecret_store.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnkit/records/administrator_password.hpp"

namespace learnapp {

AppModel::Environment applicationEnvironment()
{
    AppModel::Environment environment;
    environment.dataDirectory = defaultDataFolder();
    environment.preferences = std::make_shared<QtSettingsStore>();
    environment.bootIdentifier = SystemBoot::identifier();
    environment.instanceLock = InstanceLock::take;
    // A keyring that does not answer is given up on; a write may first wait for the user to create a keyring.
    const auto keyring = std::make_shared<BoundedSecretStore>(
        std::make_shared<LibsecretStore>(), BoundedSecretStore::Limits{std::chrono::seconds(15), std::chrono::seconds(120)});
    environment.cloudCredentials = std::make_shared<CloudCredentialStore>("com.focusdesk.mac.cloud", keyring);
    environment.modelKeys = keyring;
    environment.clock = std::make_shared<SystemClock>();
    environment.administratorRecord = [] { return learnkit::AdministratorPassword::configuredRecord(); };
    environment.files = std::make_shared<DialogFileChooser>([](QWidget& dialog) { style::dressDialog(dialog); });
    return environment;
}

} // namespace learnapp
