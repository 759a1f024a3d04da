#pragma once

#include "learnkit/records/practice_recommendation.hpp"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace learnapp {

class StudentsController;

// Up to three knowledge points to practise next, each with a button that starts practice aimed at it.
class PracticeRecommendationsView final : public QWidget {
public:
    explicit PracticeRecommendationsView(StudentsController& students, QWidget* parent = nullptr);

    void display(const std::vector<learnkit::PracticeRecommendation>& recommendations);

private:
    StudentsController& students_;
    QVBoxLayout* rows_;
    QWidget* aiNote_;
};

} // namespace learnapp
