/*
 * Replaces two fields of the environment with one shared in-memory store, used directly for the
 * model keys and through a credential store for the cloud sign-in.
 */
#include "bench/memory_secrets.hpp"

#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/memory_secret_store.hpp"

#include <memory>

namespace benchfixture {

void keepSecretsInMemory(learnapp::AppModel::Environment& environment)
{
    const auto secrets = std::make_shared<learnapp::MemorySecretStore>();
    environment.cloudCredentials = std::make_shared<learnapp::CloudCredentialStore>("com.focusdesk.bench.cloud", secrets);
    environment.modelKeys = secrets;
}

} // namespace benchfixture
