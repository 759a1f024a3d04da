#pragma once

// Finds text drawn with too little contrast in a rendered window. Each visible text-bearing widget
// (label, button, line edit, text edit, combo box) is looked at in one rendering of the whole
// window: its background is the most frequent colour of its area, its ink the pixels that differ
// from that, and its text colour the ink's high-contrast end (the 95th percentile, so that glyph
// cores count and anti-aliased edges and a stray pixel do not). The ratio is WCAG's
// (L1 + 0.05) / (L2 + 0.05) of relative luminances. Text that leaves (almost) no ink counts as
// unreadable: a contrast too low to tell the glyphs from the background. Text only partly in view
// cannot be judged and is left out. Disabled widgets count too: WCAG exempts inactive controls,
// but a locked answer or a button waiting for input still has to be read.
//
// A checked check box or switch is judged like a text: its indicator needs a mark (a tick, a knob)
// that stands out from the indicator's fill.
#include <QColor>
#include <QString>

#include <vector>

class QWidget;

namespace testsupport {

struct ContrastFinding {
    QString widget; // object name and class
    QString text;
    QColor ink;
    QColor background;
    double ratio = 1;
};

double contrastRatio(const QColor& a, const QColor& b);

// The texts of the window (or only of the part `within`, such as a sheet over a dimmed screen)
// below the minimum ratio.
std::vector<ContrastFinding> lowContrastTexts(QWidget& window, const QWidget* within = nullptr, double minimum = 3.0);

// Controls drawn light on the dark theme (a white spin box, field, list or progress track): the
// most frequent colour of the control's area has a relative luminance above `maximum`.
std::vector<ContrastFinding> lightSurfaces(QWidget& window, const QWidget* within = nullptr, double maximum = 0.3);

} // namespace testsupport
