// Test entry for everything that needs a QApplication. Test binaries are also run at build time
// (test discovery) without the test environment, so choose the offscreen platform ourselves when
// no display is set.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// A symbol the screens ask for that is not among the resources only shows as a warning: make it a
// failure of the test that drew it.
void failOnMissingSymbols(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && context.category && std::strcmp(context.category, "qt.svg") == 0)
        ADD_FAILURE() << "symbol drawing failed: " << message.toStdString();
    qt_message_output(type, context, message);
}

} // namespace

// Font fallback for some characters leaks inside the system's font matching on some font sets: not
// ours to fix, and not what the leak check of these tests is for.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(failOnMissingSymbols);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
