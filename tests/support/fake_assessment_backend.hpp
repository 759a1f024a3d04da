#pragma once

#include "learnapp/platform/assessment_backend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// An assessment session whose operating-system callbacks the test fires by hand.
class FakeAssessmentSession : public learnapp::AssessmentSession, public std::enable_shared_from_this<FakeAssessmentSession> {
public:
    explicit FakeAssessmentSession(learnapp::AssessmentDelegate& delegate) : delegate_(delegate) {}

    int begins = 0;
    int ends = 0;
    void begin() override { ++begins; }
    void end() override { ++ends; }

    void reportDidBegin() { delegate_.assessmentDidBegin(shared_from_this()); }
    void reportFailedToBegin(std::string error) { delegate_.assessmentFailedToBegin(shared_from_this(), std::move(error)); }
    void reportInterrupted(std::string error) { delegate_.assessmentWasInterrupted(shared_from_this(), std::move(error)); }
    void reportDidEnd() { delegate_.assessmentDidEnd(shared_from_this()); }

private:
    learnapp::AssessmentDelegate& delegate_;
};

// What the test scripts and inspects; outlives the backend the lock controller owns.
struct AssessmentScript {
    bool available = true;
    std::vector<std::shared_ptr<FakeAssessmentSession>> sessions;
};

class FakeAssessmentBackend : public learnapp::AssessmentBackend {
public:
    explicit FakeAssessmentBackend(AssessmentScript& script) : script_(script) {}

    bool available() const override { return script_.available; }
    std::shared_ptr<learnapp::AssessmentSession> makeSession(learnapp::AssessmentDelegate& delegate) override
    {
        script_.sessions.push_back(std::make_shared<FakeAssessmentSession>(delegate));
        return script_.sessions.back();
    }

private:
    AssessmentScript& script_;
};

} // namespace testsupport
