#pragma once

#include <QString>

#include <vector>

namespace learnapp {

struct GuideCard {
    QString title;
    QString body;
};

// The guide's section names, in display order.
std::vector<QString> studyGuideSections();

// The cards of a section; an unknown name gives the common questions. Only the weekend card depends
// on the student: whether the weekend full papers replace those courses' mini papers.
std::vector<GuideCard> studyGuideCards(const QString& section, bool weekendReplacesDaily);

} // namespace learnapp
