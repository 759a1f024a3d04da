#include "learnapp/platform/dialog_window.hpp"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

namespace learnapp {

QWidget* dialogOwner()
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top->isVisible()) return top;
    return nullptr;
}

void openDialog(QDialog& dialog, const std::function<void(QWidget&)>& dress)
{
    QWidget* owner = dialogOwner();
    Qt::WindowFlags flags = dialog.windowFlags() | Qt::Dialog;
    if (owner && (owner->windowFlags() & Qt::WindowStaysOnTopHint)) flags |= Qt::WindowStaysOnTopHint;
    dialog.setParent(owner, flags); // a child window: the window manager keeps it over its owner
    dialog.setAttribute(Qt::WA_DeleteOnClose);
    dialog.setWindowModality(Qt::WindowModal);
    if (dress) dress(dialog);
    dialog.open();
}

} // namespace learnapp
