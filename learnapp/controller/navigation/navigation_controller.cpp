#include "learnapp/controller/navigation/navigation_controller.hpp"

namespace learnapp {

NavigationController::NavigationController(Host host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

bool NavigationController::presented(Sheet sheet) const
{
    if (sheet == Sheet::courseDetail) return overlay_.detailCourseCode.has_value();
    if (sheet == Sheet::cloud) return host_.cloudAccountVisible();
    return overlay_.sheet == sheet;
}

void NavigationController::present(Sheet sheet)
{
    if (host_.recordsLoading()) return;
    // A course's details open only with a course chosen for them (showCourseDetail).
    if (sheet == Sheet::cloud)
        host_.openCloudAccount();
    else if (sheet != Sheet::courseDetail)
        update([sheet](Overlay& overlay) { overlay.sheet = sheet; });
}

void NavigationController::dismiss(Sheet sheet)
{
    if (sheet == Sheet::cloud) {
        host_.closeCloudAccount();
        return;
    }
    update([sheet](Overlay& overlay) {
        if (sheet == Sheet::courseDetail)
            overlay.detailCourseCode.reset();
        else if (overlay.sheet == sheet)
            overlay.sheet.reset();
    });
}

void NavigationController::showCourseDetail(const std::string& courseCode)
{
    update([&](Overlay& overlay) { overlay.detailCourseCode = courseCode; });
}

void NavigationController::openStudentProfile()
{
    update([](Overlay& overlay) { overlay.studentEntryRequired = false; });
    present(Sheet::studentProfile);
}

void NavigationController::closeStudentProfile()
{
    update([](Overlay& overlay) {
        overlay.studentEntryRequired = false;
        if (overlay.sheet == Sheet::studentProfile) overlay.sheet.reset();
    });
}

void NavigationController::prepareStudentEntry()
{
    if (!host_.studentEntryAllowed()) return;
    update([](Overlay& overlay) {
        overlay.studentEntryRequired = true;
        overlay.sheet = Sheet::studentProfile;
    });
}

void NavigationController::gateDismissed()
{
    const auto destination = host_.takeGateDestination();
    if (destination == GateController::Gate::review)
        update([](Overlay& overlay) { overlay.sheet = Sheet::review; });
    else if (destination == GateController::Gate::settings)
        update([](Overlay& overlay) { overlay.sheet = Sheet::settings; });
}

void NavigationController::showMessage(std::string text)
{
    update([&](Overlay& overlay) { overlay.message = std::move(text); });
}

void NavigationController::dismissMessage()
{
    update([](Overlay& overlay) { overlay.message.reset(); });
}

void NavigationController::update(const std::function<void(Overlay&)>& edit)
{
    const auto before = overlay_;
    edit(overlay_);
    if (overlay_ != before) Q_EMIT changed();
}

} // namespace learnapp
