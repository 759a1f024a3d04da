#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace learnapp {

// A long column of one-line rows drawn by one widget: each row's first text at its left, the others
// at its right, as a row of labels with a stretch after the first would place them. A long column
// of labels is slow to make, polish and lay out on the main thread; these rows are measured once
// and painted where exposed. The rows' texts are also its accessible description.
class TextRows final : public QWidget {
public:
    struct Row {
        QString leading;
        std::vector<QString> trailing;
    };

    // `spacing` between the texts of a row, `rowSpacing` between rows.
    TextRows(const QFont& font, int spacing, int rowSpacing, QWidget* parent = nullptr);

    void display(std::vector<Row> rows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Measured {
        int top = 0;
        int height = 0;
        std::vector<int> widths; // leading first
    };
    void measure();

    int spacing_;
    int rowSpacing_;
    std::vector<Row> rows_;
    std::vector<Measured> measured_;
    QSize size_;
};

} // namespace learnapp
