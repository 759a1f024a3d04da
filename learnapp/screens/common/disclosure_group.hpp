#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace learnapp {

// A titled group that shows its content only while expanded; it starts collapsed.
class DisclosureGroup final : public QWidget {
public:
    DisclosureGroup(const char* objectName, const QString& title, QWidget* parent = nullptr);

    QVBoxLayout& content() { return *content_; }
    bool expanded() const;
    void setExpanded(bool expanded);

private:
    QToolButton* header_;
    QWidget* body_;
    QVBoxLayout* content_;
};

} // namespace learnapp
