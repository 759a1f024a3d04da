#pragma once

#include "learnapp/controller/files/file_choices.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/knowledge_catalog.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace learnkit {
struct LearningStore;
} // namespace learnkit

namespace learnapp {

// The exports of the dashboard and the administrator: all records, and the knowledge coverage of
// the current course. Each is refused silently while a session runs or starts or the records are
// still loading; failures end up in the message.
class RecordExports final : public QObject {
    Q_OBJECT

public:
    // What the exports read of the rest of the controller.
    struct Host {
        // No session runs or starts.
        std::function<bool()> sessionIdle;
        std::function<bool()> recordsLoading;
        std::function<const learnkit::LearningStore&()> store;
        // The current course and its points inside the selected chapters.
        std::function<std::string()> courseCode;
        std::function<std::vector<learnkit::KnowledgePoint>()> knowledgePoints;
        // The current student's attempts at questions of the current course and tier.
        std::function<std::vector<const learnkit::Attempt*>()> practiceAttempts;
        std::function<void(const std::string&)> showMessage;
    };

    RecordExports(Host host, std::shared_ptr<FileChooser> files, QObject* parent = nullptr);

    // A question fetch does not hold the records export back: it reads only the records.
    void exportRecords();
    // Per point: the marked AI-written questions practised and the AI-written questions kept.
    void exportKnowledgeCoverage();

private:
    bool refused() const;

    Host host_;
    FileChoices files_;
};

} // namespace learnapp
