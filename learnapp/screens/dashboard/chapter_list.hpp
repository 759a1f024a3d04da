#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace learnapp {

class CourseSelectionController;
class ChapterRow;

// The chapters of the current question source grouped by subject, each row a switch of its chapter
// in the selection, with the curriculum unit's topics under it. The rows are rebuilt only when the
// chapters or their details change; a selection change only moves the check marks.
class ChapterList final : public QWidget {
public:
    explicit ChapterList(CourseSelectionController& selection, QWidget* parent = nullptr);

    void refresh();

private:
    struct Entry {
        std::string id;
        std::string subject;
        std::string title;
        std::optional<std::string> detail;

        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries() const;
    // The new groups, not yet shown.
    std::vector<QWidget*> rebuild(std::vector<Entry> entries);
    QWidget* group(const std::string& subject, const std::vector<const Entry*>& members);
    void toggle(const std::string& chapterID);

    CourseSelectionController& selection_;
    QVBoxLayout* groups_;
    std::vector<Entry> shown_;
    std::vector<std::pair<std::string, ChapterRow*>> rows_;
};

} // namespace learnapp
