#pragma once

#include "learnapp/controller/gate/gate_controller.hpp"

#include <QObject>

#include <functional>
#include <optional>
#include <string>

namespace learnapp {

// What overlays the main window: the one sheet shown, the alert's message, the course whose details
// are open and whether the student profile must be filled in before anything else.
class NavigationController final : public QObject {
    Q_OBJECT

public:
    // The sheets a screen may open or close by name; one at a time. A course's details are shown
    // while a course is chosen for them (detailCourseCode()).
    enum class Sheet { settings, review, audit, studyGuide, studySchedule, studentProfile, cloud, courseDetail };

    // What navigation needs of the rest of the controller.
    struct Host {
        // Every sheet shows or changes the records, so none opens while they are still read.
        std::function<bool()> recordsLoading;
        // The account sheet belongs to the cloud component, which has its own guards.
        std::function<void()> openCloudAccount;
        std::function<void()> closeCloudAccount;
        std::function<bool()> cloudAccountVisible;
        // The student may be asked for the profile now (signed in or local, nothing running).
        std::function<bool()> studentEntryAllowed;
        // Where an accepted password leads, taken once.
        std::function<std::optional<GateController::Gate>()> takeGateDestination;
    };

    explicit NavigationController(Host host, QObject* parent = nullptr);

    const std::optional<Sheet>& sheet() const { return overlay_.sheet; }
    bool presented(Sheet sheet) const;
    const std::optional<std::string>& message() const { return overlay_.message; }
    const std::optional<std::string>& detailCourseCode() const { return overlay_.detailCourseCode; }
    // The profile sheet is the mandatory first step; the student cannot close it.
    bool studentEntryRequired() const { return overlay_.studentEntryRequired; }

    // Presenting a sheet replaces the one shown; dismissing closes it only while it is shown.
    void present(Sheet sheet);
    void dismiss(Sheet sheet);
    // The details of `courseCode` (Sheet::courseDetail); dismiss() closes them.
    void showCourseDetail(const std::string& courseCode);
    // The profile sheet opened by choice, which the student may close.
    void openStudentProfile();
    // Ends the mandatory profile step, if it runs, and closes the profile sheet.
    void closeStudentProfile();
    // Once the main window exists: the profile comes first when the student may be asked for it.
    void prepareStudentEntry();
    // The password sheet has gone: an accepted check opens its sheet now.
    void gateDismissed();
    // A result or failure for the alert; it stays until dismissed or replaced.
    void showMessage(std::string text);
    void dismissMessage();

Q_SIGNALS:
    void changed();

private:
    struct Overlay {
        std::optional<Sheet> sheet;
        std::optional<std::string> message;
        std::optional<std::string> detailCourseCode;
        bool studentEntryRequired = false;

        bool operator==(const Overlay&) const = default;
    };

    // Applies `edit` and announces the overlay only when it differs afterwards.
    void update(const std::function<void(Overlay&)>& edit);

    Host host_;
    Overlay overlay_;
};

} // namespace learnapp
