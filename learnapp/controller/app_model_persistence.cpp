// Signed in, the records live in the member cache (the cloud account writes it).
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::persist() { records_->save(); }

} // namespace learnapp
