#pragma once

#include <QLabel>

#include <array>

namespace learnapp {

// A label that remembers the heights its text takes at the widths a layout asks for. Laying a screen
// out asks each wrapped label several times, and again whenever anything on the screen changed; each
// answer lays the whole text out afresh (the longest part of laying out a long screen).
class TextLabel final : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    struct Known {
        int width = -1;
        int height = 0;
    };
    // What the heights were measured with, besides the font and style (a change of those clears them).
    struct Basis {
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        QMargins contents;

        bool operator==(const Basis&) const = default;
    };
    Basis basis() const;

    mutable Basis measured_;
    mutable std::array<Known, 4> known_{};
    mutable std::size_t next_ = 0;
};

} // namespace learnapp
