/*
 * Passes the calls of RecordsAccess on to one RecordsController and takes the current date from a
 * function given at construction. It keeps no records of its own, so every reader sees the
 * controller's store and index directly.
 */
#pragma once

#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/records_access.hpp"

#include <functional>

namespace learnapp {

// The records component as the other components see it, with the controller's wall clock.
class SharedRecords : public RecordsAccess {
public:
    SharedRecords(RecordsController& records, std::function<learnkit::Date()> now) : records_(records), now_(std::move(now)) {}

    const learnkit::LearningStore& store() const override { return records_.store(); }
    const learnkit::StudentIndex& studentIndex() const override { return records_.studentIndex(); }
    bool storageHealthy() const override { return records_.usable(); }
    // The edit runs inside the controller's own change(), so it follows the same path as the
    // controller's edits.
    void change(const std::function<void(RecordsEdit&)>& apply) override { records_.change(apply); }
    BackgroundJob readInBackground(std::function<void(std::stop_token)> work, BackgroundExecutor::Pace pace) override
    {
        return records_.readInBackground(std::move(work), pace);
    }
    void stopReaders() override { records_.stopReaders(); }
    learnkit::Date now() const override { return now_(); }

private:
    // Held by reference and not owned: the controller must outlive this object.
    RecordsController& records_;
    std::function<learnkit::Date()> now_;
};

} // namespace learnapp
