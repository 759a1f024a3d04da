// Papers and mock exams live in their components; the controller forwards its public names.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"

namespace learnapp {

const std::string& AppModel::generationProgress() const { return papers().generationProgress(); }

const std::optional<PaperPreparationState>& AppModel::paperPreparation() const { return papers().paperPreparation(); }

const std::optional<learnkit::ExamPaper>& AppModel::preparedPaper() const { return papers().preparedPaper(); }

const std::string& AppModel::selectedPaperID() const { return papers().selectedPaperID(); }

std::optional<PaperPreparationState> AppModel::dailyPaperPreparation() const { return papers().dailyPaperPreparation(); }

std::optional<PaperPreparationState> AppModel::fullPaperPreparation() const { return papers().fullPaperPreparation(); }

std::optional<double> AppModel::latestQualificationScore() const { return papers().latestQualificationScore(studentSessions()); }

std::optional<learnkit::MockSession> AppModel::mockSession() const { return mockExam().mockSession(); }

std::optional<double> AppModel::mockScore() const { return mockExam().mockScore(); }

bool AppModel::examClockRunning() const { return mockExam().examClockRunning(); }

void AppModel::startMock() { mockExam().startMock(papers().preparedPaper()); }

void AppModel::finishMock(bool automatic, learnkit::Date now) { mockExam().finishMock(automatic, now); }

void AppModel::checkExamDeadline(learnkit::Date now) { mockExam().checkExamDeadline(now); }

} // namespace learnapp
