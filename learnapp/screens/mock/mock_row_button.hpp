#pragma once

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;

namespace learnapp {

// A row that is its own button: its content laid out in a row on a rounded fill (option rows and
// the navigator's slot rows). The fill shows the selection.
class MockRowButton final : public QAbstractButton {
public:
    MockRowButton(const char* objectName, int padding, QWidget* parent = nullptr);

    QHBoxLayout& content() { return *row_; }
    void setFill(const QColor& fill);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* row_;
    QColor fill_;
};

} // namespace learnapp
