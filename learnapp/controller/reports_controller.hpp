#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/records_access.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/insights/report_memory.hpp"
#include "learnkit/records/report_narrative.hpp"
#include "learnkit/records/study_report.hpp"

#include <QObject>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace learnapp {

class FileChooser;
class StudentsController;

// The AI engine's one report operation: written advice on a report's facts. Runs off the main
// thread; throws StudyError for a failed or unsupported service and learnkit::Cancelled once `stop`
// is requested.
class ReportExplainer {
public:
    virtual ~ReportExplainer() = default;
    virtual learnkit::ReportNarrative explain(const learnkit::StudyReport& report, std::stop_token stop) = 0;
};

// Study reports: the reports sheet's state, producing (or reusing) the report of a period, the AI
// explanation of a stored report as one cancellable task at a time, and the export of a report.
// Main thread only; only the engine call runs elsewhere.
class ReportsController final : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual ~Host() = default;

        virtual Activity activity() const = 0;
        virtual learnkit::AIConfiguration aiConfiguration() const = 0;
        // The engine for the AI settings in force; throws when they cannot make one.
        virtual std::shared_ptr<ReportExplainer> explainer() = 0;
        virtual FileChooser& files() = 0;
        virtual void showMessage(const std::string& text) = 0;
    };

    ReportsController(RecordsAccess& records, const StudentsController& students, Host& host, QObject* parent = nullptr);
    ~ReportsController() override;

    bool reportsVisible() const { return reportsVisible_; }
    const std::optional<learnkit::Uuid>& reportToOpenID() const { return reportToOpenID_; }
    const std::optional<learnkit::Uuid>& explainingReportID() const { return explainingReportID_; }

    // Opens the reports sheet, at a stored report of the current student when `id` names one.
    void openReports(std::optional<learnkit::Uuid> id);
    void closeReports();
    // The stored report of the period when nothing it rests on changed, else a new stored version.
    // Throws StudyError when reports cannot be made now, or the write's error.
    learnkit::StudyReport report(learnkit::ReportPeriod period, learnkit::Date date, std::optional<learnkit::Date> endDate,
                                 learnkit::Date now);
    void explainReport(const learnkit::Uuid& id);
    void cancelExplanation();
    void exportReport(const learnkit::StudyReport& report);
    // Another student became current: the sheet closes and forgets the report to open.
    void studentSwitched();

public Q_SLOTS:
    void recordsChanged();

Q_SIGNALS:
    void changed();

private:
    void explanationArrived(const learnkit::Uuid& token, const learnkit::StudyReport& report,
                            TaskResult<learnkit::ReportNarrative> result);
    void endExplanation();
    void explanationFailed(const std::string& description);
    void hashDigestAhead();

    RecordsAccess& records_;
    const StudentsController& students_;
    Host& host_;

    bool reportsVisible_ = false;
    std::optional<learnkit::Uuid> reportToOpenID_;
    std::optional<learnkit::Uuid> explainingReportID_;
    std::optional<TaskHandle> explanationTask_;
    learnkit::LearningReports::ReportMemory memory_; // kept between reports: the digest's hash states, the student's basis
    struct DigestAhead {
        learnkit::RecordChanges::Mark records;
        learnkit::Uuid student;
        bool operator==(const DigestAhead&) const = default;
    };
    std::optional<DigestAhead> digestAhead_;                     // the records and student last hashed ahead
    BackgroundJob digestReader_;                                 // hashing ahead: it writes memory_
    learnkit::Uuid explanationToken_ = learnkit::Uuid::random(); // a result of another run is dropped
};

} // namespace learnapp
