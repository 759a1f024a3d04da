#pragma once

#include "learnkit/records/question.hpp"

#include <QString>
#include <QWidget>

namespace learnapp {

class PracticeSessionController;
class SessionLifecycle;

// The input that suits the question's form: a list of options, a numeric field, or a written
// answer. It writes the practice session's answer fields as the student works and follows them back.
class AnswerInput : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;
};

AnswerInput* makeAnswerInput(PracticeSessionController& practice, const SessionLifecycle& session,
                             const learnkit::Question& question);

// Words in a written answer: pieces between whitespace and line breaks.
int wordCount(const QString& text);

} // namespace learnapp
