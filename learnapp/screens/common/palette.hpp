#pragma once

#include <QColor>
#include <QPalette>

namespace learnapp::palette {

// The four colours of every screen, plus the orange of warnings.
QColor canvas(); // window background, rows on a sheet
QColor panel();  // sheets, panels and banners
QColor accent(); // tint of controls, positive marks
QColor muted();  // secondary text
QColor orange(); // warnings and errors

// The colour at the given opacity (0 to 1).
QColor faded(QColor colour, double opacity);

// Dark scheme with white text and the accent as tint, for the window's whole widget tree.
QPalette darkScheme();

} // namespace learnapp::palette
