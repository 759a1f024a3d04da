/*
 * Makes the fonts, labels, controls, rows and style sheets from which the screens are put
 * together. The widgets are created without a parent, and the layout or owner they are put into
 * takes them over. Colour travels in two ways: labels get it through their palette in
 * setTextColour(), while buttons, toggles and bars get it from style sheets filled in with palette
 * colours. windowSheet() holds the rules for a whole widget tree, and dressDialog() adds to them
 * for top-level dialogs. Sheets that show control images need icons::registerResources() to have
 * run, so the functions that write them call it first.
 */
#include "learnapp/screens/common/style.hpp"

#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/text_label.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace learnapp::style {
namespace {

// Alpha is written as a fraction from 0 to 1 with three decimals, so opaque white becomes
// rgba(255, 255, 255, 1.000). Translucent fills depend on it.
QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

// Disabled, every framed button looks the same: a faint neutral fill with muted text that stays
// readable (a faded accent fill under faded dark text was not).
QString buttonSheet(const QColor& fill, const QColor& text, const QColor& border, int radius, int vertical, int horizontal)
{
    // Each arg() call fills the lowest numbers still open: three colours take %1 to %3, the radius
    // and paddings %4 to %6, and the last five colours %7 to %11. A new placeholder must keep that
    // order. The state rules weigh the same, so the later one wins where two apply, which is why
    // the disabled rule stands last.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                          " padding: %5px %6px; }"
                          " QPushButton:hover { background-color: %7; }"
                          " QPushButton:pressed { background-color: %8; }"
                          " QPushButton:disabled { background-color: %9; color: %10; border-color: %11; }")
        .arg(rgba(fill), rgba(text), rgba(border))
        .arg(radius)
        .arg(vertical)
        .arg(horizontal)
        .arg(rgba(fill.lighter(115)), rgba(fill.darker(115)), rgba(palette::faded(Qt::white, 0.06)), rgba(palette::muted()),
             rgba(palette::faded(Qt::white, 0.1)));
}

} // namespace

QFont font(int pixelSize, QFont::Weight weight)
{
    // Starting from the application's font keeps its family and other traits; only size and weight
    // are replaced. A pixel size, unlike a point size, does not vary with the screen's dots per
    // inch.
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

// The named fonts are built anew on every call, so they follow the application font in force at
// that moment.
QFont title() { return font(22); }
QFont title2() { return font(17); }
QFont headline() { return font(13, QFont::DemiBold); }
QFont callout() { return font(12); }
QFont caption() { return font(10); }

QLabel* label(const char* objectName, const QFont& font, const QColor& colour, bool wrap)
{
    auto* label = new TextLabel;
    label->setObjectName(QString::fromUtf8(objectName));
    // By default a QLabel guesses the format and would draw a text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    setTextColour(label, colour);
    return label;
}

QLabel* addText(QBoxLayout& column, const char* objectName, const QFont& font, const QColor& colour, const QString& text)
{
    auto* line = label(objectName, font, colour, true);
    line->setText(text);
    // The column's widget becomes the label's owner, so the returned pointer is for changing the
    // text later, not for deleting.
    column.addWidget(line);
    return line;
}

// Relies on label()'s defaults, white and unwrapped, so a long heading asks for its full width
// instead of breaking like a note().
QLabel* heading(const char* objectName, const QString& text)
{
    auto* heading = label(objectName, headline());
    heading->setText(text);
    return heading;
}

QLabel* note(const char* objectName, const QString& text)
{
    auto* note = label(objectName, caption(), palette::muted(), true);
    note->setText(text);
    return note;
}

// Works on a copy of the widget's palette, so the other roles keep their colours. setColor()
// without a group covers the active, inactive and disabled states alike, so the palette holds no
// separate grey for a disabled widget.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::WindowText, colour);
    colours.setColor(QPalette::Text, colour);
    // Inside a button a label draws with the button's text role.
    colours.setColor(QPalette::ButtonText, colour);
    widget->setPalette(colours);
}

QPushButton* button(const char* objectName, ButtonStyle style)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font(13));
    button->setCursor(Qt::PointingHandCursor);
    // The closing numbers are the corner radius, the vertical padding and the horizontal padding.
    // In the prominent style the dark canvas colour is the text on an accent fill.
    if (style == ButtonStyle::prominent)
        button->setStyleSheet(buttonSheet(palette::accent(), palette::canvas(), palette::accent(), 6, 5, 14));
    else
        button->setStyleSheet(buttonSheet(palette::faded(Qt::white, 0.1), Qt::white, palette::faded(Qt::white, 0.14), 6, 5, 12));
    return button;
}

QPushButton* plainButton(const char* objectName, const QColor& colour, const QFont& font)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    // lighter(120) multiplies the brightness by 1.2 and darker(120) divides it by 1.2, so hover
    // and press follow whatever colour was given. Disabled, the button fades its own colour, where
    // the framed buttons turn to a shared neutral look.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 2px 0px;"
                       " text-align: left; }"
                       " QPushButton:hover { color: %2; }"
                       " QPushButton:pressed { color: %3; }"
                       " QPushButton:disabled { color: %4; }")
            .arg(rgba(colour), rgba(colour.lighter(120)), rgba(colour.darker(120)), rgba(palette::faded(colour, 0.45))));
    return button;
}

QPushButton* actionButton(const char* objectName, int horizontalPadding, int verticalPadding)
{
    auto* button = new QPushButton;
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(font(14, QFont::Bold));
    button->setCursor(Qt::PointingHandCursor);
    // The two paddings change places here: this function takes the horizontal one first,
    // buttonSheet() the vertical one. Both are ints, so the compiler would not notice a mix-up.
    button->setStyleSheet(
        buttonSheet(palette::accent(), palette::canvas(), palette::accent(), 12, verticalPadding, horizontalPadding));
    // Right to left puts the arrow after the text.
    button->setLayoutDirection(Qt::RightToLeft);
    // The arrow gets the same canvas colour as the text. Its size is given here and again to
    // setIconSize(), so change both together.
    button->setIcon(icons::icon("arrow.right", palette::canvas(), 14));
    button->setIconSize(QSize(14, 14));
    return button;
}

QWidget* baselineRow(QLabel* large, QLabel* small, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(large, 0, Qt::AlignBottom);
    layout->addWidget(small, 0, Qt::AlignBottom);
    // The stretch takes up the spare width, which keeps the two labels together at the leading
    // edge.
    layout->addStretch(1);
    // Bottom-aligned, the baselines differ by the difference of the descents.
    const int lift = QFontMetrics(large->font()).descent() - QFontMetrics(small->font()).descent();
    // With descents of 10 and 3, the small label gets a bottom margin of 7 and both baselines
    // stand 10 pixels above the row's bottom. The larger font must come first, as a negative lift
    // counts as 0. The fonts are measured once, so both labels need their final font before this
    // call.
    small->setContentsMargins(0, 0, 0, std::max(0, lift));
    return row;
}

// A null entry between two widgets pushes them to the ends, and one at the close holds everything
// before it at the leading edge. Several null entries share the free width equally.
QWidget* row(std::initializer_list<QWidget*> items, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0) layout->setSpacing(spacing);
    for (QWidget* item : items) {
        if (item)
            layout->addWidget(item);
        else
            layout->addStretch(1);
    }
    return row;
}

QScrollArea* scrollArea(const char* objectName, QWidget* content)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromUtf8(objectName));
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so wrapped texts break anew when the window is
    // resized. With the horizontal bar off, content that cannot shrink to that width is cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Given its page while the page is empty: the scroll area sizes its page at once, and with the
    // content in it would lay every wrapped text out for a viewport of no real width, to lay it out
    // again when shown.
    scroll->setWidget(page);
    column->addWidget(content);
    column->addStretch(1);
    // This has to come after setWidget(), which turns the page's background fill on. With both
    // fills off, the window's background shows through.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return scroll;
}

QCheckBox* toggle(const char* objectName, const QString& text, ToggleStyle style)
{
    auto* toggle = new QCheckBox(text);
    toggle->setObjectName(QString::fromUtf8(objectName));
    toggle->setFont(font(13));
    toggle->setCursor(Qt::PointingHandCursor);
    const bool switchBox = style == ToggleStyle::switchBox;
    icons::registerResources();
    // A check box shows a tick when checked; a switch shows its knob at the side it is on.
    const QString offMark = switchBox ? QStringLiteral("image: url(:/controls/switch.off.svg);") : QString();
    // Each mark is a whole style rule rather than a value, so a check box can go without an image
    // while it is off.
    const QString onMark = QStringLiteral("image: url(:/controls/%1.svg);").arg(switchBox ? "switch.on" : "check");
    // The numbers fill %1 to %3: a switch is 30 by 17 with radius 8, about half its height, which
    // rounds its ends; a check box is 14 square with radius 3. The strings then take %4 to %9 in a
    // single call, the two marks last.
    toggle->setStyleSheet(QStringLiteral("QCheckBox { color: white; spacing: 8px; }"
                                         " QCheckBox::indicator { width: %1px; height: %2px; border-radius: %3px;"
                                         " border: 1px solid %4; background-color: %5; %8 }"
                                         " QCheckBox::indicator:checked { background-color: %6; border-color: %6; %9 }"
                                         " QCheckBox:disabled { color: %7; }")
                              .arg(switchBox ? 30 : 14)
                              .arg(switchBox ? 17 : 14)
                              .arg(switchBox ? 8 : 3)
                              .arg(rgba(palette::faded(Qt::white, 0.3)), rgba(palette::faded(Qt::white, switchBox ? 0.16 : 0.0)),
                                   rgba(palette::accent()), rgba(palette::muted()), offMark, onMark));
    return toggle;
}

QSpinBox* stepper(const char* objectName, int minimum, int maximum, const QString& unit)
{
    auto* stepper = new QSpinBox;
    stepper->setObjectName(QString::fromUtf8(objectName));
    stepper->setFont(font(13));
    // A spin box starts at 0, and setRange() moves that into the range: from 5 to 60 it starts at
    // 5.
    stepper->setRange(minimum, maximum);
    // Qt puts the suffix directly after the number, hence the space. The suffix is display only;
    // value() gives the bare number.
    stepper->setSuffix(QStringLiteral(" ") + unit);
    stepper->setMinimumWidth(96);
    return stepper;
}

// The object name goes to the caption, not to the control, which keeps the name it came with. The
// closing null entry keeps both at the leading edge.
QWidget* captioned(const char* objectName, const QString& caption, QWidget* control)
{
    auto* text = label(objectName, font(13));
    text->setText(caption);
    return row({text, control, nullptr}, 10);
}

// Call this once the button has its final style, because the chevron's rules are added to the
// sheet it has now and a later setStyleSheet() would drop them. The button does not become the
// menu's owner. The added padding rule comes last and so replaces the right padding set before: of
// its 30 pixels the chevron uses 12, set 10 from the edge, which leaves 8 between it and the text.
void attachMenu(QPushButton* button, QMenu* menu)
{
    icons::registerResources();
    button->setMenu(menu);
    // The style's own indicator is a tiny dark arrow in the corner; this one sits after the text.
    button->setStyleSheet(button->styleSheet()
                          + QStringLiteral(" QPushButton { padding-right: 30px; }"
                                           " QPushButton::menu-indicator { image: url(:/controls/chevron.down.svg);"
                                           " subcontrol-origin: padding; subcontrol-position: center right;"
                                           " width: 12px; height: 12px; right: 10px; }"));
}

QProgressBar* progressBar(const char* objectName)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QString::fromUtf8(objectName));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // The track is translucent and needs the colour form with alpha; the accent's plain name
    // carries none, so the filled part is drawn opaque. The radius is half the fixed height of 6,
    // so change them together.
    bar->setStyleSheet(QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 3px; }"
                                      " QProgressBar::chunk { background-color: %2; border-radius: 3px; }")
                           .arg(palette::faded(Qt::white, 0.12).name(QColor::HexArgb), palette::accent().name()));
    return bar;
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    // Passing the owner installs the layout on it at once, so the owner must not have a layout
    // yet.
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Returns a bare layout: the two widgets get their parent only when the caller adds it to a layout
// that is installed on a widget.
QHBoxLayout* endsRow(QWidget* leading, QWidget* trailing)
{
    auto* row = new QHBoxLayout;
    row->addWidget(leading);
    row->addStretch(1);
    row->addWidget(trailing);
    return row;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // What shows is the background filling the one pixel of height; the sheet turns the frame's
    // own line off.
    line->setStyleSheet(QStringLiteral("background-color: %1; border: none;").arg(rgba(palette::faded(Qt::white, 0.12))));
    return line;
}

// Set on a window, these rules reach all its descendants, but a widget's own sheet, such as
// button() gives, wins over them. The right padding of 22 pixels in spin boxes keeps the number
// clear of their 18 pixel wide arrow buttons.
QString windowSheet()
{
    icons::registerResources();
    // The colours are shared by number across the rules: %1 canvas, %2 outlines, %3 accent, %4
    // disabled text in fields, %5 disabled outlines and the arrow buttons' hover, %6 the menu's
    // fill, %7 disabled menu entries. Changing one argument therefore changes several controls.
    return QStringLiteral("QLineEdit { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                          " padding: 3px 7px; selection-background-color: %3; selection-color: %1; }"
                          " QLineEdit:focus { border-color: %3; }"
                          " QLineEdit:disabled { color: %4; border-color: %5; }"
                          " QAbstractSpinBox { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                          " padding: 3px 22px 3px 7px; selection-background-color: %3; selection-color: %1; }"
                          " QAbstractSpinBox:focus { border-color: %3; }"
                          " QAbstractSpinBox:disabled { color: %4; border-color: %5; }"
                          " QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 18px; border: none;"
                          " background: transparent; subcontrol-origin: border; }"
                          " QAbstractSpinBox::up-button { subcontrol-position: top right; }"
                          " QAbstractSpinBox::down-button { subcontrol-position: bottom right; }"
                          " QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: %5; }"
                          " QAbstractSpinBox::up-arrow { image: url(:/controls/chevron.up.svg); width: 10px; height: 10px; }"
                          " QAbstractSpinBox::down-arrow { image: url(:/controls/chevron.down.svg); width: 10px; height: 10px; }"
                          " QMenu { background-color: %6; color: white; border: 1px solid %2; padding: 4px; }"
                          " QMenu::item { padding: 5px 16px; border-radius: 4px; }"
                          " QMenu::item:selected { background-color: %3; color: %1; }"
                          " QMenu::item:disabled { color: %7; }"
                          " QMenu::separator { height: 1px; background: %2; margin: 4px 6px; }"
                          " QComboBox { background-color: %1; color: white; border: 1px solid %2; border-radius: 6px;"
                          " padding: 3px 7px; }"
                          " QComboBox:focus { border-color: %3; }"
                          " QComboBox QAbstractItemView { background-color: %1; color: white; border: 1px solid %2;"
                          " selection-background-color: %3; selection-color: %1; }"
                          " QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                          " QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 30px; }"
                          " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(rgba(palette::canvas()), rgba(palette::faded(Qt::white, 0.18)), rgba(palette::accent()),
             rgba(palette::faded(Qt::white, 0.4)), rgba(palette::faded(Qt::white, 0.08)), rgba(palette::panel().lighter(125)),
             rgba(palette::muted()));
}

// Replaces any sheet the dialog already has, so rules of its own must be added afterwards. A file
// dialog takes on this look only when Qt draws it; a native one ignores style sheets.
void dressDialog(QWidget& dialog)
{
    // A style sheet gives each widget it polishes a palette of its own, so the parts of Qt's dialogs
    // get their colours from rules rather than from the dialog's palette.
    dialog.setPalette(palette::darkScheme());
    // arg() applies to the second text alone, as windowSheet() comes back already filled in. The
    // two numberings are separate: accent is %4 here but %3 there. The push button and tool button
    // rules are limited to file dialogs, so those of other dialogs stay as they are. Horizontal
    // scroll bars get their rules here because windowSheet() covers only vertical ones.
    dialog.setStyleSheet(
        windowSheet()
        + QStringLiteral(" QDialog { background-color: %1; }"
                         " QFileDialog QLabel { color: white; }"
                         " QAbstractItemView { background-color: %1; color: white; border: 1px solid %2;"
                         " alternate-background-color: %3; selection-background-color: %4; selection-color: %1; }"
                         " QHeaderView { background-color: %3; }"
                         " QHeaderView::section { background-color: %3; color: white; border: none; padding: 4px 6px; }"
                         " QFileDialog QPushButton { background-color: %5; color: white; border: 1px solid %2;"
                         " border-radius: 6px; padding: 5px 14px; }"
                         " QFileDialog QPushButton:default { background-color: %4; color: %1; border-color: %4; }"
                         " QFileDialog QPushButton:disabled { background-color: %6; color: %7; border-color: %6; }"
                         " QFileDialog QToolButton { background: transparent; border: none; border-radius: 4px; padding: 2px; }"
                         " QFileDialog QToolButton:hover { background-color: %5; }"
                         " QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
                         " QScrollBar::handle:horizontal { background: %2; border-radius: 3px; min-width: 30px; }"
                         " QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                         " QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
              .arg(rgba(palette::canvas()), rgba(palette::faded(Qt::white, 0.18)), rgba(palette::panel()),
                   rgba(palette::accent()), rgba(palette::faded(Qt::white, 0.1)), rgba(palette::faded(Qt::white, 0.06)),
                   rgba(palette::muted())));
}

} // namespace learnapp::style
