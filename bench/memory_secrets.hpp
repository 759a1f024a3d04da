#pragma once

#include "learnapp/controller/app_model.hpp"

namespace benchfixture {

// The member's sign-in and the model key go to memory: a benchmark touches no keyring.
void keepSecretsInMemory(learnapp::AppModel::Environment& environment);

} // namespace benchfixture
