/*
 * Fills the main window's menu bar and shows the About box. Quitting is left to the callback from
 * the caller, so the menu itself ends nothing. Edit items look up the focused widget at the moment
 * they are triggered and call a slot on it by name, so they need no link to any particular editor.
 */
#include "learnapp/shell/app_menus.hpp"

#include "learnapp/platform/dialog_window.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

// Edit commands go to whatever text widget has the focus (line and text edits share these slots).
void addEditItem(QMenu& menu, const QString& title, const char* slot, QKeySequence::StandardKey key)
{
    // The lambda keeps only the pointer, so slot must be a string that lives as long as the
    // action, such as a literal. Without a focused widget nothing happens; on a widget that has no
    // such slot, invokeMethod() merely fails with a warning.
    QAction* action = menu.addAction(title, [slot] {
        if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
    });
    action->setShortcut(key);
}

} // namespace

void showAbout()
{
    // A message, not a window to work in: a title and a close button, neither minimised nor resized.
    auto* box = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box->setObjectName("about");
    box->setWindowTitle(QStringLiteral("关于 FocusDesk"));
    // Wide enough for the window manager to show the whole title.
    box->setMinimumWidth(360);

    auto* name = style::label("about.name", style::font(21, QFont::Bold));
    name->setText(QStringLiteral("FocusDesk"));
    auto* version = style::label("about.version", style::font(13), palette::muted());
    // The version macro must expand to a string literal, since it is joined to the text at compile
    // time.
    version->setText(QStringLiteral("Linux 原生版 · " FOCUSDESK_VERSION));
    auto* ok = style::button("about.ok", style::ButtonStyle::prominent);
    ok->setText(QStringLiteral("知道了"));
    // Makes Enter close the box as well.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(26, 24, 26, 20);
    column->setSpacing(10);
    column->addWidget(
        style::row({icons::symbol("about.symbol", "square.stack.3d.up.fill", palette::accent(), 24), name, nullptr}, 10));
    column->addWidget(version);
    column->addSpacing(8);
    column->addWidget(ok, 0, Qt::AlignRight);
    // Runs after the layout is filled, so the size hint covers all of it. setFixedSize() replaces
    // the minimum width set above, hence expandedTo(): a hint 300 wide becomes 360, one of 400
    // stays 400.
    box->setFixedSize(box->sizeHint().expandedTo(box->minimumSize()));
    openDialog(*box, [](QWidget& dialog) { style::dressDialog(dialog); });
}

void installMenus(QMainWindow& window, std::function<void()> quitRequested)
{
    QMenuBar* bar = window.menuBar();
    // Clearing first means a second call replaces the menus and does not add them twice.
    bar->clear();

    QMenu* application = bar->addMenu(QStringLiteral("FocusDesk"));
    QAction* quit = application->addAction(QStringLiteral("退出 FocusDesk"), std::move(quitRequested));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = bar->addMenu(QStringLiteral("编辑"));
    addEditItem(*edit, QStringLiteral("撤销"), "undo", QKeySequence::Undo);
    edit->addSeparator();
    addEditItem(*edit, QStringLiteral("剪切"), "cut", QKeySequence::Cut);
    addEditItem(*edit, QStringLiteral("复制"), "copy", QKeySequence::Copy);
    addEditItem(*edit, QStringLiteral("粘贴"), "paste", QKeySequence::Paste);
    addEditItem(*edit, QStringLiteral("全选"), "selectAll", QKeySequence::SelectAll);

    // Where a Linux desktop application keeps its About item.
    QMenu* help = bar->addMenu(QStringLiteral("帮助"));
    // The window is the context object, so the connection ends when the window is destroyed.
    help->addAction(QStringLiteral("关于 FocusDesk"), &window, [] { showAbout(); });
}

} // namespace learnapp
