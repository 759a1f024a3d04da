// The actions screens call.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"

namespace learnapp {

void AppModel::openGate(Gate asked)
{
    // Every administrator entry leads to the records.
    if (!session_.idle() || recordsLoading()) return;
    gate_->open(asked);
}

void AppModel::closeGate() { gate_->close(); }

void AppModel::present(Sheet sheet)
{
    // Every sheet shows or changes the records.
    if (recordsLoading()) return;
    // A course's details open only with a course chosen for them; the account sheet is the cloud
    // component's, which has its own guards.
    if (sheet == Sheet::cloud)
        cloud_->openCloudAccount();
    else if (sheet != Sheet::courseDetail)
        sheet_ = sheet;
    publish();
}

void AppModel::dismiss(Sheet sheet)
{
    if (sheet == Sheet::courseDetail)
        detailCourseCode = std::nullopt;
    else if (sheet == Sheet::cloud)
        cloud_->closeCloudAccount();
    else if (sheet_ == sheet)
        sheet_ = std::nullopt;
    publish();
}

bool AppModel::presented(Sheet sheet) const
{
    if (sheet == Sheet::courseDetail) return detailCourseCode().has_value();
    if (sheet == Sheet::cloud) return cloud_->cloudVisible();
    return sheet_ == sheet;
}

void AppModel::showCourseDetail(const std::string& courseCode)
{
    detailCourseCode = courseCode;
    publish();
}

void AppModel::openStudentProfile()
{
    studentEntryRequired = false;
    present(Sheet::studentProfile);
}

void AppModel::closeStudentProfile()
{
    studentEntryRequired = false;
    dismiss(Sheet::studentProfile);
}

void AppModel::showMessage(const std::string& text)
{
    message = text;
    publish();
}

void AppModel::dismissMessage()
{
    message = std::nullopt;
    publish();
}

} // namespace learnapp
