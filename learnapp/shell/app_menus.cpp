#include "learnapp/shell/app_menus.hpp"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

namespace learnapp {
namespace {

// Edit commands go to whatever text widget has the focus (line and text edits share these slots).
void addEditItem(QMenu& menu, const QString& title, const char* slot, QKeySequence::StandardKey key)
{
    QAction* action = menu.addAction(title, [slot] {
        if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
    });
    action->setShortcut(key);
}

} // namespace

void installMenus(QMainWindow& window, std::function<void()> quitRequested)
{
    QMenuBar* bar = window.menuBar();
    bar->clear();

    QMenu* application = bar->addMenu(QStringLiteral("FocusDesk"));
    application->addAction(QStringLiteral("关于 FocusDesk"), &window, [&window] {
        QMessageBox::about(&window, QStringLiteral("关于 FocusDesk"), QStringLiteral("FocusDesk " FOCUSDESK_VERSION));
    });
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("退出 FocusDesk"), std::move(quitRequested));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(QStringLiteral("编辑"));
    addEditItem(*edit, QStringLiteral("撤销"), "undo", QKeySequence::Undo);
    edit->addSeparator();
    addEditItem(*edit, QStringLiteral("剪切"), "cut", QKeySequence::Cut);
    addEditItem(*edit, QStringLiteral("复制"), "copy", QKeySequence::Copy);
    addEditItem(*edit, QStringLiteral("粘贴"), "paste", QKeySequence::Paste);
    addEditItem(*edit, QStringLiteral("全选"), "selectAll", QKeySequence::SelectAll);
}

} // namespace learnapp
