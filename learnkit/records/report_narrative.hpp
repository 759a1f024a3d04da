#pragma once

#include <string>
#include <vector>

namespace learnkit {

// A statement the program makes about a report, with the report's own numbers. An AI narrative
// may only comment on these; it never states a number itself.
struct ReportFact {
    std::string id; // "activity", "daily-goal-" + course code, or a course code
    std::string text;

    bool operator==(const ReportFact&) const = default;
};

template <class V>
void fields(V& v, ReportFact& f)
{
    v("id", f.id);
    v("text", f.text);
}

struct NarrativeParagraph {
    std::string factID;
    std::string suggestion;

    bool operator==(const NarrativeParagraph&) const = default;
};

template <class V>
void fields(V& v, NarrativeParagraph& p)
{
    v("factID", p.factID);
    v("suggestion", p.suggestion);
}

// The model's reply: one suggestion for each fact it chose to comment on.
struct ReportNarrative {
    static constexpr std::size_t maxParagraphs = 3;
    static constexpr std::size_t suggestionLimit = 400; // user-perceived characters

    std::vector<NarrativeParagraph> paragraphs;

    // Returns the narrative unchanged, or throws StudyError::service when it cites an unknown fact,
    // cites a fact twice, or a suggestion is blank, too long, or states a number or a trend.
    const ReportNarrative& validated(const std::vector<ReportFact>& facts) const;
    // Each cited fact's text, a line break and the suggestion; blocks separated by a blank line.
    std::string rendered(const std::vector<ReportFact>& facts) const;

    bool operator==(const ReportNarrative&) const = default;
};

template <class V>
void fields(V& v, ReportNarrative& n)
{
    v("paragraphs", n.paragraphs);
}

} // namespace learnkit
