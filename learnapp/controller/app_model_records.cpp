#include "learnapp/controller/app_model_records.hpp"

#include "learnapp/controller/app_model.hpp"

namespace learnapp {

const learnkit::LearningStore& AppModelRecords::store() const { return records_.store(); }

bool AppModelRecords::storageHealthy() const { return records_.recordsUsable(); }

void AppModelRecords::change(const std::function<void(RecordsEdit&)>& apply) { records_.records().change(apply); }

learnkit::Date AppModelRecords::now() const { return records_.now(); }

} // namespace learnapp
