#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <initializer_list>

class QBoxLayout;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace learnapp::style {

// System font at a pixel size equal to the design's point size.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// The named text styles, mapped once for every screen.
QFont title();    // 22
QFont title2();   // 17
QFont headline(); // 13 semibold
QFont callout();  // 12
QFont caption();  // 10

// A label that never interprets its text (texts from records and services stay literal).
QLabel* label(const char* objectName, const QFont& font, const QColor& colour = Qt::white, bool wrap = false);
void setTextColour(QWidget* widget, const QColor& colour);
// A wrapping label with `text`, added at the end of `column`.
QLabel* addText(QBoxLayout& column, const char* objectName, const QFont& font, const QColor& colour, const QString& text);
// A group's heading, and a secondary note in small muted type, wrapped.
QLabel* heading(const char* objectName, const QString& text);
QLabel* note(const char* objectName, const QString& text);

enum class ButtonStyle {
    bordered,  // neutral framed button
    prominent, // filled with the accent
};
QPushButton* button(const char* objectName, ButtonStyle style);

// A borderless button drawn in one colour: its text, and its symbol when it has one. Stretched, its
// content stays leading.
QPushButton* plainButton(const char* objectName, const QColor& colour, const QFont& font);

// The large call to action: accent fill, dark text followed by an arrow.
QPushButton* actionButton(const char* objectName, int horizontalPadding, int verticalPadding);

// Two labels side by side whose text baselines line up (a large figure and its small unit).
QWidget* baselineRow(QLabel* large, QLabel* small, int spacing);

// A check box, or the same control drawn as an on/off switch.
enum class ToggleStyle { checkBox, switchBox };
QCheckBox* toggle(const char* objectName, const QString& text, ToggleStyle style);

// Widgets side by side without margins, `spacing` apart (-1: the style's spacing); a null entry
// stands for a flexible space.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = -1);

QFrame* divider();

// A number stepper showing the number and its unit; what it counts is said by a caption beside it.
QSpinBox* stepper(const char* objectName, int minimum, int maximum, const QString& unit);
// `control` after its caption in 13 pixels, on a row of its own.
QWidget* captioned(const char* objectName, const QString& caption, QWidget* control);

// Gives `button` a pop-up menu, marked by a chevron after its text.
void attachMenu(QPushButton* button, QMenu* menu);

// A thin bar in the accent over a faint track, without text.
QProgressBar* progressBar(const char* objectName);

// A vertical layout filling `owner` edge to edge: a group of rows inside a larger column.
QVBoxLayout* column(QWidget* owner, int spacing);
// One widget at each end of a row: a sheet's title and its mark, or its two bottom buttons.
QHBoxLayout* endsRow(QWidget* leading, QWidget* trailing);

// A frameless vertical scroll area over the window's background. The content keeps its height at
// the top; what does not fit scrolls.
QScrollArea* scrollArea(const char* objectName, QWidget* content);

// Style rules for the window's whole widget tree: dark rounded text fields and pop-up menus, thin
// scroll bars.
QString windowSheet();
// A top-level dialog (a file dialog, the About box) in the window's dark look.
void dressDialog(QWidget& dialog);

} // namespace learnapp::style
