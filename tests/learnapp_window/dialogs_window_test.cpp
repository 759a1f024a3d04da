// The About box and the file dialog on a real X server: in the window's dark look, over the
// window (also while it stays on top during a lock-down), the file dialog starting in the user's
// folders rather than where the program was started.
#include "learnapp/platform/dialog_file_chooser.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/shell/app_menus.hpp"
#include "learnapp/shell/main_window.hpp"

#include "support/command_output.hpp"
#include "support/qt_wait.hpp"
#include "support/readable_screen.hpp"
#include "support/screenshots.hpp"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::waitUntil;

// Polls the application's top-level widgets until a visible one casts to `Dialog`; if several
// match, the last in the list wins. The result of the wait is dropped, so a wait that ends without
// a match returns null, and callers have to assert on the pointer before using it.
template <class Dialog>
Dialog* openTopLevel()
{
    Dialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(top); dialog && dialog->isVisible()) found = dialog;
        return found != nullptr;
    });
    return found;
}

// The environment variable `name` set to `value` for the lifetime of this object.
class Variable {
public:
    // The old value is read in the initialiser list, before qputenv overwrites it.
    Variable(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) { qputenv(name, value); }
    ~Variable() { qputenv(name_, old_); }

private:
    // Only the pointer is kept, so the name has to outlive this object, as a string literal does.
    const char* name_;
    QByteArray old_;
};

class DialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
        window.show();
        window.activateWindow();
        // The window manager grants activation in its own time. A fatal failure here makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 10000));
    }

    learnapp::MainWindow window{[] {}};
};

TEST_F(DialogsTest, TheAboutBoxIsDarkWideEnoughForItsTitleAndNeitherMaximisedNorResized)
{
    learnapp::showAbout();
    auto* box = openTopLevel<QDialog>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), "about");
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->windowTitle(), "关于 FocusDesk");
    EXPECT_GE(box->width(), 360);
    // A message box: the window manager offers to close and move it, not to maximise or resize it.
    std::string allowed;
    // The window manager writes this property, perhaps after the box is already visible. Waiting
    // for the close action shows that the list has arrived; without it, the absence of the actions
    // below would prove nothing.
    ASSERT_TRUE(waitUntil([&] {
        allowed = testsupport::commandOutput("xprop -id " + std::to_string(box->winId()) + " _NET_WM_ALLOWED_ACTIONS");
        return allowed.find("_NET_WM_ACTION_CLOSE") != std::string::npos;
    })) << allowed;
    for (const char* action : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_EQ(allowed.find(action), std::string::npos) << action << " in " << allowed;
    testsupport::spin(500);
    testsupport::saveScreenScreenshot("about-box-screen");
    testsupport::expectReadable(*box, nullptr, "about-box");
    // The pixel near the corner stands for the background, away from the text. Lightness runs from
    // 0 (black) to 1 (white).
    EXPECT_LT(box->grab().toImage().pixelColor(3, 3).lightnessF(), 0.2) << "a light dialog";
    box->accept();
}

TEST_F(DialogsTest, TheFileDialogIsDarkStartsInTheUsersFolderAndStaysOverALockedWindow)
{
    QTemporaryDir home;
    QTemporaryDir started;
    Variable homeVariable("HOME", QFile::encodeName(home.path()));
    // This folder does not exist, so no user-dirs.dirs file of the person running the test can
    // move the documents folder away from Documents under HOME.
    Variable noUserDirs("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(started.path());
    // As during a lock-down.
    window.setWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
    // setWindowFlags() hides a window that was showing, so it has to be shown again.
    window.show();

    learnapp::DialogFileChooser chooser([](QWidget& dialog) { learnapp::style::dressDialog(dialog); });
    // The round without Documents has to come first, because the folder made in the second round
    // stays in `home`.
    for (const bool withDocuments : {false, true}) {
        if (withDocuments) {
            ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
        }
        const QString expected = withDocuments ? home.filePath("Documents") : home.path();
        // The outer optional tells whether the callback has run, the inner one whether a file was
        // chosen. Cancelling has to give a set outer and an empty inner value.
        std::optional<std::optional<std::filesystem::path>> answer;
        chooser.chooseSaveFile("学习记录.json", [&](std::optional<std::filesystem::path> file) { answer = std::move(file); });
        auto* dialog = openTopLevel<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(expected).canonicalPath());
        EXPECT_EQ(dialog->parentWidget(), &window);
        // Without the same hint the dialog could open behind a window that stays on top.
        EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        testsupport::spin(300);
        if (withDocuments) {
            testsupport::saveScreenScreenshot("file-dialog-screen");
            testsupport::expectReadable(*dialog, nullptr, "file-dialog");
        }
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, std::nullopt);
    }
    QDir::setCurrent(previous);
}

} // namespace
