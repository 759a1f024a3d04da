/*
 * Answers height queries from a small cache and asks QLabel on a miss; a changed basis, or a font,
 * style, direction or contents event, empties the cache first.
 */
#include "learnapp/screens/common/text_label.hpp"

#include <QEvent>

#include <algorithm>

namespace learnapp {

TextLabel::Basis TextLabel::basis() const
{
    return {text(), textFormat(), wordWrap(), margin(), indent(), alignment(), contentsMargins()};
}

int TextLabel::heightForWidth(int width) const
{
    auto now = basis();
    if (now == measured_) {
        const auto found = std::find_if(known_.begin(), known_.end(), [&](const Known& k) { return k.width == width; });
        if (found != known_.end()) return found->height;
    } else {
        measured_ = std::move(now);
        known_.fill({});
    }
    const int height = QLabel::heightForWidth(width);
    known_[next_] = {width, height};
    // The four slots form a ring: next_ goes 0, 1, 2, 3, 0, so a fifth width replaces the oldest.
    next_ = (next_ + 1) % known_.size();
    return height;
}

bool TextLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ContentsRectChange: known_.fill({}); break;
    default: break;
    }
    return QLabel::event(event);
}

} // namespace learnapp
