/*
 * Bundles references to the components that the dashboard's widgets use, so that one argument can
 * be handed down through their constructors. dashboardPartsOf() fills the bundle by calling the
 * owner's accessors. Copying the bundle copies none of the referenced components, so they must
 * outlive every widget that keeps a reference.
 */
#pragma once

#include "learnapp/screens/common/paper_screen_parts.hpp"

namespace learnapp {

// Forward declarations are enough for reference members; a file that calls one of these classes
// includes its header itself.
class AIController;
class CloudAccountController;
class CourseSelectionController;
class CurrentStudentViews;
class GateController;
class NavigationController;
class RecordExports;
class RecordsController;
class ReportsController;
class SessionFlowController;
class SessionLifecycle;
class SettingsController;
class StudentsController;

// The components the dashboard shows and calls; each of its parts keeps the ones it uses.
struct DashboardParts {
    CourseSelectionController& selection;
    const CurrentStudentViews& views;
    const SettingsController& settings;
    AIController& ai;
    NavigationController& navigation;
    CloudAccountController& cloud;
    const RecordsController& records;
    const SessionLifecycle& session;
    SessionFlowController& sessionFlow;
    GateController& gate;
    RecordExports& exports;
    StudentsController& students;
    ReportsController& reports;
    PaperScreenParts papers;
};

// Taken from what owns the components.
template <class Owner>
DashboardParts dashboardPartsOf(Owner& owner)
{
    // The values are matched to the members by position, so a member added or moved in the struct
    // must be added or moved here too.
    return {owner.selection(),   owner.views(),
            owner.settings(),    owner.ai(),
            owner.navigation(),  owner.cloud(),
            owner.records(),     owner.session(),
            owner.sessionFlow(), owner.gateController(),
            owner.exports(),     owner.students(),
            owner.reports(),     paperScreenPartsOf(owner)};
}

} // namespace learnapp
