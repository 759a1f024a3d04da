/*
 * Defines the interface's colours and assembles them into the Qt palette for the dark scheme. Each
 * colour is built afresh on every call, so callers may alter what they get.
 */
#include "learnapp/screens/common/palette.hpp"

namespace learnapp::palette {

QColor canvas() { return QColor::fromRgbF(0.035f, 0.06f, 0.1f); }
QColor panel() { return QColor::fromRgbF(0.065f, 0.095f, 0.14f); }
QColor accent() { return QColor::fromRgbF(0.36f, 0.9f, 0.74f); }
QColor muted() { return QColor::fromRgbF(0.57f, 0.64f, 0.72f); }
QColor orange() { return QColor(255, 159, 10); }

QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

QPalette darkScheme()
{
    QPalette scheme;
    const QColor white(Qt::white);
    scheme.setColor(QPalette::Window, canvas());
    scheme.setColor(QPalette::WindowText, white);
    scheme.setColor(QPalette::Base, canvas());
    scheme.setColor(QPalette::AlternateBase, panel());
    scheme.setColor(QPalette::Text, white);
    scheme.setColor(QPalette::Button, panel().lighter(140));
    scheme.setColor(QPalette::ButtonText, white);
    scheme.setColor(QPalette::Highlight, accent());
    scheme.setColor(QPalette::HighlightedText, canvas());
    scheme.setColor(QPalette::PlaceholderText, muted());
    scheme.setColor(QPalette::Link, accent());
    scheme.setColor(QPalette::ToolTipBase, panel());
    scheme.setColor(QPalette::ToolTipText, white);
    // The calls above set a role for all colour groups, so this loop has to come after them;
    // earlier, its dimmed text for disabled widgets would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        scheme.setColor(QPalette::Disabled, role, faded(white, 0.4));
    return scheme;
}

} // namespace learnapp::palette
