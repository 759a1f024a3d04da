#include "learnapp/shell/command_line.hpp"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace learnapp {

namespace {

constexpr std::string_view usage = "用法：focusdesk [选项]\n"
                                   "FocusDesk · 专注刷题：在锁定的窗口中练习 IGCSE 课程，需要图形桌面会话。\n"
                                   "\n"
                                   "选项：\n"
                                   "  -h, --help     显示本说明后退出\n"
                                   "      --version  显示版本后退出\n";

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

struct HeldMessage {
    QtMsgType type;
    QString category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>* heldMessages = nullptr;

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noDesktopMessage);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages->push_back({type, QString::fromUtf8(context.category ? context.category : ""), message});
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            out << usage;
            return 0;
        }
        if (argument == "--version") {
            out << "FocusDesk " << FOCUSDESK_VERSION << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

bool desktopSessionNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

DesktopStartGuard::DesktopStartGuard()
{
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(holdOrEnd);
}

DesktopStartGuard::~DesktopStartGuard()
{
    qInstallMessageHandler(previousHandler);
    const auto held = std::exchange(heldMessages, nullptr);
    for (const auto& message : *held) {
        const QByteArray category = message.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        qt_message_output(message.type, context, message.text);
    }
    delete held;
}

} // namespace learnapp
