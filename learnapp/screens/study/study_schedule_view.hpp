#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/paper_screen_parts.hpp"
#include "learnkit/curriculum/study_schedule.hpp"

#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace learnapp {

class PaperGenerationProgressView;
class SegmentedPicker;

// The current student's paper plan: today's papers or this weekend's full papers, each with its
// progress, a button to have it generated and, once it is the prepared paper, one to start it.
// Recomputed from the records at every change and every minute.
class StudyScheduleView final : public Card {
public:
    StudyScheduleView(const PaperScreenParts& parts, bool weekend, QWidget* parent = nullptr);

    // "M月d日 EEEE" in the student's time zone (the machine's for an unknown zone).
    QString dateText(learnkit::Date date) const;

private:
    void refresh();
    QWidget* group(const QString& title, const std::vector<learnkit::ScheduledPaperTask>& tasks) const;
    QWidget* taskRow(const learnkit::ScheduledPaperTask& task, learnkit::ScheduledPaperProgress progress) const;
    void showPreparation();

    PaperScreenParts parts_;
    bool weekend_;
    QLabel* title_;
    SegmentedPicker* picker_;
    QCheckBox* replacement_;
    QLabel* note_;
    QVBoxLayout* plan_;
    PaperGenerationProgressView* progress_;
    QPushButton* cancel_;
    QWidget* cancelRow_ = nullptr;
    QTimer* minute_;
};

} // namespace learnapp
