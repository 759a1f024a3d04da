#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QButtonGroup;

namespace learnapp {

// A row of joined buttons of which exactly one is chosen, behind its label.
class SegmentedPicker final : public QWidget {
public:
    struct Segment {
        const char* objectName;
        QString text;
    };

    SegmentedPicker(const char* objectName, const QString& label, const std::vector<Segment>& segments,
                    QWidget* parent = nullptr);

    int current() const;
    // An index outside the segments chooses none.
    void setCurrent(int index);

private:
    QButtonGroup* group_;
};

} // namespace learnapp
