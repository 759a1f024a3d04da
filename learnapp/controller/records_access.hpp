#pragma once

#include "learnapp/controller/records/records_edit.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/student_index.hpp"
#include "learnkit/support/date.hpp"

#include <cstdint>
#include <functional>
#include <stop_token>

namespace learnapp {

// What a controller component needs of the records component: read the store, and change it the one
// way there is. The component tells its owner when the records changed by a call of its own
// recordsChanged(), so this interface carries no signal.
class RecordsAccess {
public:
    virtual ~RecordsAccess() = default;

    virtual const learnkit::LearningStore& store() const = 0;
    // Each student's sessions and attempts in store(), current.
    virtual const learnkit::StudentIndex& studentIndex() const = 0;
    // False while launch still reads the records and once they could not be set up or loaded.
    virtual bool storageHealthy() const = 0;
    // Applies `apply` and persists, all or nothing: when the edit or the write fails, every write of
    // the edit is undone and the error rethrown.
    virtual void change(const std::function<void(RecordsEdit&)>& apply) = 0;
    // Work that only reads store() on another thread; every change first stops it and waits for it.
    virtual void readInBackground(std::function<void(std::stop_token)> work) = 0;
    // Stops that work and waits for it.
    virtual void stopReaders() = 0;
    // The controller's wall clock.
    virtual learnkit::Date now() const = 0;
};

// What the rest of the controller is doing, for the guards of profile, goal, report and account
// operations.
struct Activity {
    bool active = false;           // a practice session runs
    bool starting = false;         // a start waits for its first question
    bool busy = false;             // a fetch or other long operation runs
    bool calibrating = false;      // an AI-marking calibration runs
    bool cloudBusy = false;        // a cloud operation runs
    bool storageHealthy = true;    // the records are loaded and could be set up
    std::int64_t gradingCount = 0; // written answers waiting for AI marking
    bool explainingReport = false; // a report explanation runs
    bool recordsLoading = false;   // launch still reads the records
};

} // namespace learnapp
