#include "learnapp/shell/app_menus.hpp"
#include "learnapp/shell/main_window.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

QAction* item(QMainWindow& window, const QString& menu, const QString& title)
{
    for (QAction* top : window.menuBar()->actions())
        if (top->text() == menu)
            for (QAction* action : top->menu()->actions())
                if (action->text() == title) return action;
    return nullptr;
}

TEST(MainWindow, HasItsSizeAndTitleAndNeverClosesItself)
{
    int closeRequests = 0;
    learnapp::MainWindow window([&] { ++closeRequests; });
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("FocusDesk · 专注刷题"));
    EXPECT_EQ(window.size(), QSize(1180, 830));
    EXPECT_EQ(window.minimumSize(), QSize(1000, 720));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closeRequests, 1);
}

TEST(AppMenus, QuitGoesToTheGuardEditItemsActOnTheFocusedFieldAndAboutIsUnderHelp)
{
    int quits = 0;
    learnapp::MainWindow window([] {});
    learnapp::installMenus(window, [&] { ++quits; });
    auto* field = new QLineEdit("答案");
    window.setCentralWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();
    QApplication::processEvents();

    struct Expected {
        const char* menu;
        const char* title;
        QKeySequence key;
    };
    for (const auto& e : {Expected{"FocusDesk", "退出 FocusDesk", QKeySequence("Ctrl+Q")},
                          Expected{"编辑", "撤销", QKeySequence::Undo}, Expected{"编辑", "剪切", QKeySequence::Cut},
                          Expected{"编辑", "复制", QKeySequence::Copy}, Expected{"编辑", "粘贴", QKeySequence::Paste},
                          Expected{"编辑", "全选", QKeySequence::SelectAll}, Expected{"帮助", "关于 FocusDesk", {}}}) {
        QAction* action = item(window, e.menu, e.title);
        ASSERT_NE(action, nullptr) << e.title;
        EXPECT_EQ(action->shortcut(), e.key) << e.title;
    }

    // The About item lives in the help menu, last in the bar, as on a Linux desktop.
    EXPECT_EQ(item(window, "FocusDesk", "关于 FocusDesk"), nullptr);
    EXPECT_EQ(window.menuBar()->actions().back()->text(), QStringLiteral("帮助"));

    item(window, "FocusDesk", "退出 FocusDesk")->trigger();
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(QApplication::focusWidget(), field);
    item(window, "编辑", "全选")->trigger();
    EXPECT_EQ(field->selectedText(), QStringLiteral("答案"));
    item(window, "编辑", "剪切")->trigger();
    EXPECT_EQ(field->text(), QString());
    item(window, "编辑", "撤销")->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("答案"));
}

} // namespace
