// The actions screens call. A keystroke in the answer only announces the draft, so the practice
// screen redraws the answer and its button, not everything that reads the records.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"

namespace learnapp {

void AppModel::setAnswerText(const std::string& text)
{
    if (writtenAnswer() == text) return;
    writtenAnswer = text;
    Q_EMIT answerDraftChanged();
}

void AppModel::setChoice(std::int64_t index)
{
    if (choice() == index) return;
    choice = index;
    Q_EMIT answerDraftChanged();
}

void AppModel::toggleChapter(const std::string& chapterID)
{
    auto selection = selected();
    if (!selection.erase(chapterID)) selection.insert(chapterID);
    selected = std::move(selection);
    publish();
}

void AppModel::selectAllChapters()
{
    std::set<std::string> all;
    for (const auto& chapter : chapters()) all.insert(chapter.id);
    selected = std::move(all);
    publish();
}

void AppModel::restoreChapterRotation()
{
    if (active() || starting()) return;
    practiceTargetKey = std::nullopt;
    publish();
}

void AppModel::setBankEndpoint(const std::string& address)
{
    endpoint = address;
    publish();
}

void AppModel::openGate(Gate asked)
{
    if (active() || starting()) return;
    gateError = "";
    gate = asked;
    publish();
}

void AppModel::closeGate()
{
    gate = std::nullopt;
    publish();
}

namespace {

Field<bool> AppModel::*flagOf(AppModel::Sheet sheet)
{
    switch (sheet) {
    case AppModel::Sheet::settings: return &AppModel::settingsVisible;
    case AppModel::Sheet::review: return &AppModel::reviewVisible;
    case AppModel::Sheet::audit: return &AppModel::auditVisible;
    case AppModel::Sheet::reports: return &AppModel::reportsVisible;
    case AppModel::Sheet::studyGuide: return &AppModel::studyGuideVisible;
    case AppModel::Sheet::studySchedule: return &AppModel::studyScheduleVisible;
    case AppModel::Sheet::studentProfile: return &AppModel::studentProfileVisible;
    case AppModel::Sheet::cloud:
    case AppModel::Sheet::courseDetail: break;
    }
    return nullptr;
}

} // namespace

void AppModel::present(Sheet sheet)
{
    // A course's details open only with a course chosen, so there is no flag to present.
    if (const auto flag = flagOf(sheet)) (this->*flag) = true;
    else if (sheet == Sheet::cloud) cloud_->openCloudAccount();
    publish();
}

void AppModel::dismiss(Sheet sheet)
{
    if (const auto flag = flagOf(sheet)) (this->*flag) = false;
    else if (sheet == Sheet::cloud) cloud_->closeCloudAccount();
    else detailCourseCode = std::nullopt;
    publish();
}

bool AppModel::presented(Sheet sheet) const
{
    if (const auto flag = flagOf(sheet)) return (this->*flag)();
    if (sheet == Sheet::cloud) return cloud_->cloudVisible();
    return detailCourseCode().has_value();
}

void AppModel::dismissMessage()
{
    message = std::nullopt;
    publish();
}

} // namespace learnapp
