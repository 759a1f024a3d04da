#include "learnkit/records/audit_event.hpp"

#include <cstdint>

namespace learnkit {

std::string_view title(AuditKind kind)
{
    switch (kind) {
    case AuditKind::sessionStarted: return "刷题开始";
    case AuditKind::administratorEnded: return "管理员正常结束";
    case AuditKind::unexpectedExitDetected: return "发现会话未正常结束";
    case AuditKind::deviceRebootDetected: return "检测到设备重启";
    case AuditKind::assessmentStartFailed: return "评估模式启动失败";
    case AuditKind::assessmentInterrupted: return "评估模式中断";
    case AuditKind::focusLost: return "切换窗口 / 离开前台（异常）";
    case AuditKind::questionVoided: return "切换导致当前题作废";
    case AuditKind::administratorResumed: return "管理员恢复练习";
    case AuditKind::systemSleep: return "系统进入睡眠";
    case AuditKind::systemWake: return "系统从睡眠唤醒";
    case AuditKind::displaysChanged: return "显示器配置变更";
    case AuditKind::authenticationFailed: return "管理员密码验证失败";
    case AuditKind::focusReturned: return "返回刷题界面";
    case AuditKind::sessionResumed: return "会话自行恢复";
    case AuditKind::sessionCompleted: return "交卷后完成学习";
    }
    return {};
}

bool isAnomaly(AuditKind kind)
{
    // One bit per kind, by declaration order.
    constexpr std::uint16_t anomalies = 0x1AFC;
    return (anomalies >> static_cast<unsigned>(kind)) & 1U;
}

AuditEvent::AuditEvent(std::optional<Uuid> sessionID, AuditKind kind, std::string detail, Date recordedAt,
                       std::optional<Date> lastKnownAliveAt, std::optional<std::string> questionID,
                       std::optional<std::string> chapterID, std::optional<Uuid> attemptID)
    : id(Uuid::random()), sessionID(sessionID), kind(kind), recordedAt(recordedAt), detail(std::move(detail)),
      lastKnownAliveAt(lastKnownAliveAt), questionID(std::move(questionID)), chapterID(std::move(chapterID)), attemptID(attemptID)
{
}

} // namespace learnkit
