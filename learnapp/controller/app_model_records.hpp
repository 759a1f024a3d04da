#pragma once

#include "learnapp/controller/records_access.hpp"

namespace learnapp {

class AppModel;

// The controller's records as its components see them.
class AppModelRecords : public RecordsAccess {
public:
    explicit AppModelRecords(AppModel& model) : records_(model) {}

    const learnkit::LearningStore& store() const override;
    bool storageHealthy() const override;
    void change(const std::function<void(RecordsEdit&)>& apply) override;
    learnkit::Date now() const override;

private:
    AppModel& records_;
};

} // namespace learnapp
