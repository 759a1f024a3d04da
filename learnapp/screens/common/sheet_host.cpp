#include "learnapp/screens/common/sheet_host.hpp"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

#include <algorithm>

namespace learnapp {

SheetHost::SheetHost(QWidget* parent) : QWidget(parent), alertScrim_(new QWidget(this))
{
    QPalette scrim;
    scrim.setColor(QPalette::Window, QColor(0, 0, 0, 120));
    alertScrim_->setPalette(scrim);
    alertScrim_->setAutoFillBackground(true);
    alertScrim_->hide();
    setObjectName("root.sheetHost");
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void SheetHost::addSheet(Sheet sheet) { sheets_.push_back(std::move(sheet)); }

void SheetHost::setAlert(Sheet sheet) { alertSheet_ = std::move(sheet); }

void SheetHost::follow()
{
    const Sheet* wanted = nullptr;
    std::optional<QString> identity;
    for (const auto& sheet : sheets_) {
        identity = sheet.presented();
        if (identity) {
            wanted = &sheet;
            break;
        }
    }
    present(sheet_, wanted, identity);

    const auto alertIdentity = alertSheet_ ? alertSheet_->presented() : std::nullopt;
    present(alert_, alertIdentity ? &*alertSheet_ : nullptr, alertIdentity);

    alertScrim_->setVisible(sheet_.widget && alert_.widget);
    if (sheet_.widget) sheet_.widget->setEnabled(!alert_.widget);
    alertScrim_->raise();
    if (alert_.widget) alert_.widget->raise();
    setVisible(presenting());
    if (!presenting()) return;
    raise();
    // The keyboard goes to the topmost overlay, also back to the sheet once the alert has gone.
    QWidget* top = alert_.widget ? alert_.widget : sheet_.widget;
    QWidget* focused = window()->focusWidget();
    if (focused != top && !top->isAncestorOf(focused)) top->setFocus(Qt::OtherFocusReason);
}

void SheetHost::present(Shown& slot, const Sheet* sheet, const std::optional<QString>& identity)
{
    if (slot.sheet == sheet && (!sheet || slot.identity == *identity)) return;
    if (slot.widget) {
        const Sheet* gone = slot.sheet;
        delete slot.widget;
        slot = {};
        gone->dismissed();
    }
    if (!sheet) return;
    slot = {sheet, *identity, sheet->make(this)};
    if (slot.widget->parentWidget() != this) slot.widget->setParent(this);
    slot.widget->installEventFilter(this);
    place(slot.widget);
    slot.widget->show();
}

void SheetHost::place(QWidget* widget)
{
    // The sheet's own size (fixed or from its layout), within the window less a margin. On a small
    // screen a sheet of fixed size gives way and its content scrolls: its own minimum is kept aside
    // and only the window's room lowers it.
    static constexpr const char* ownMinimum = "sheetMinimum";
    if (!widget->property(ownMinimum).isValid()) widget->setProperty(ownMinimum, widget->minimumSize());
    const QSize minimum = widget->property(ownMinimum).toSize();
    QSize wanted = widget->sizeHint().expandedTo(minimum).boundedTo(widget->maximumSize());
    if (widget->hasHeightForWidth()) wanted.setHeight(std::max(wanted.height(), widget->heightForWidth(wanted.width())));
    const QSize room = size() - QSize(40, 40);
    widget->setMinimumSize(minimum.boundedTo(room));
    widget->resize(wanted.boundedTo(room));
    widget->move((width() - widget->width()) / 2, (height() - widget->height()) / 2);
}

bool SheetHost::eventFilter(QObject* watched, QEvent* event)
{
    // A sheet whose content grows or shrinks (an error line appears) is centred again.
    if (event->type() == QEvent::LayoutRequest)
        for (QWidget* widget : {sheet_.widget, alert_.widget})
            if (widget == watched) place(widget);
    return QWidget::eventFilter(watched, event);
}

void SheetHost::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 150)); }

void SheetHost::resizeEvent(QResizeEvent*)
{
    alertScrim_->setGeometry(rect());
    for (QWidget* widget : {sheet_.widget, alert_.widget})
        if (widget) place(widget);
}

void SheetHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
    const Shown& top = alert_.widget ? alert_ : sheet_;
    if (top.sheet && top.sheet->closable()) top.sheet->close();
    event->accept();
}

void SheetHost::mousePressEvent(QMouseEvent* event)
{
    // Nothing under the overlay is reachable while a sheet is up.
    event->accept();
}

} // namespace learnapp
