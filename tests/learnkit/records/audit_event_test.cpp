/*
 * Pins down the stored names, titles and anomaly flags of audit kinds and the JSON form of audit
 * events. One table drives the lookups in both directions and ties each kind to its numeric
 * position. Events are then built directly, encoded and decoded again, which shows that absent
 * optional fields are omitted while a missing detail or a misspelt kind is refused.
 */
#include "learnkit/records/audit_event.hpp"
#include "learnkit/support/json.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

TEST(AuditKind, TitlesAndAnomalies)
{
    const struct {
        AuditKind kind;
        const char* raw;
        const char* title;
        bool anomaly;
    } table[] = {
        {AuditKind::sessionStarted, "sessionStarted", "刷题开始", false},
        {AuditKind::administratorEnded, "administratorEnded", "管理员正常结束", false},
        {AuditKind::unexpectedExitDetected, "unexpectedExitDetected", "发现会话未正常结束", true},
        {AuditKind::deviceRebootDetected, "deviceRebootDetected", "检测到设备重启", true},
        {AuditKind::assessmentStartFailed, "assessmentStartFailed", "评估模式启动失败", true},
        {AuditKind::assessmentInterrupted, "assessmentInterrupted", "评估模式中断", true},
        {AuditKind::focusLost, "focusLost", "切换窗口 / 离开前台（异常）", true},
        {AuditKind::questionVoided, "questionVoided", "切换导致当前题作废", true},
        {AuditKind::administratorResumed, "administratorResumed", "管理员恢复练习", false},
        {AuditKind::systemSleep, "systemSleep", "系统进入睡眠", true},
        {AuditKind::systemWake, "systemWake", "系统从睡眠唤醒", false},
        {AuditKind::displaysChanged, "displaysChanged", "显示器配置变更", true},
        {AuditKind::authenticationFailed, "authenticationFailed", "管理员密码验证失败", true},
        {AuditKind::focusReturned, "focusReturned", "返回刷题界面", false},
        {AuditKind::sessionResumed, "sessionResumed", "会话自行恢复", false},
        {AuditKind::sessionCompleted, "sessionCompleted", "交卷后完成学习", false},
    };
    // A kind added to the library's name list without a row here stops the test before the loop,
    // which pairs rows and kinds by index.
    ASSERT_EQ(std::size(table), json::EnumNames<AuditKind>::values.size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const auto& row = table[i];
        // Rows must stand in the order of the enumerators, counted from 0. Inserting a kind in the
        // middle means inserting its row at the same place.
        EXPECT_EQ(static_cast<std::size_t>(row.kind), i) << row.raw;
        EXPECT_EQ(rawValue(row.kind), row.raw);
        // The lookup by name has to undo rawValue(), otherwise a written event could not be read
        // back as the same kind.
        EXPECT_EQ(auditKind(row.raw), row.kind);
        EXPECT_EQ(title(row.kind), row.title) << row.raw;
        EXPECT_EQ(isAnomaly(row.kind), row.anomaly) << row.raw;
    }
    // Names are matched with their letter case, and an unknown name gives an empty result instead
    // of an exception.
    EXPECT_FALSE(auditKind("FocusLost"));
    EXPECT_FALSE(auditKind(""));
}

TEST(AuditEvent, NewEventsGetTheirOwnIds)
{
    const auto session = Uuid::random();
    // Both events get identical arguments, so the id is all that can tell them apart.
    const AuditEvent a(session, AuditKind::focusLost, "离开", Date(10));
    const AuditEvent b(session, AuditKind::focusLost, "离开", Date(10));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.sessionID, session);
    EXPECT_EQ(a.kind, AuditKind::focusLost);
    EXPECT_EQ(a.detail, "离开");
    EXPECT_EQ(a.recordedAt, Date(10));
    // The expression is true as soon as one of the four optional fields is set, so a single check
    // covers them all.
    EXPECT_FALSE(a.lastKnownAliveAt || a.questionID || a.chapterID || a.attemptID);
}

TEST(AuditEvent, JsonForm)
{
    // An event without a session leaves the sessionID key out altogether. The id is random, so the
    // expected text is put together from the event itself.
    const AuditEvent bare(std::nullopt, AuditKind::sessionStarted, "开始", Date(2.5));
    const auto text = json::encode(bare);
    EXPECT_EQ(text, R"({"id":")" + bare.id.string() + R"(","kind":"sessionStarted","recordedAt":2.5,"detail":"开始"})");
    EXPECT_EQ(json::decode<AuditEvent>(text), bare);

    const AuditEvent full(Uuid::random(), AuditKind::unexpectedExitDetected, "未正常结束", Date(9), Date(8), "q1", "c1",
                          Uuid::random());
    EXPECT_EQ(json::decode<AuditEvent>(json::encode(full)), full);

    const auto id = bare.id.string();
    // The empty lookup result for a wrongly cased name turns into a json::Error when a whole event
    // is decoded.
    EXPECT_THROW(json::decode<AuditEvent>(R"({"id":")" + id + R"(","kind":"SessionStarted","recordedAt":1,"detail":""})"),
                 json::Error);
    // The detail key must be present, although its text may be empty, as the next case shows.
    EXPECT_THROW(json::decode<AuditEvent>(R"({"id":")" + id + R"(","kind":"sessionStarted","recordedAt":1})"), json::Error);
    // An unknown key is ignored, so a record carrying an additional field can still be read.
    EXPECT_NO_THROW(
        json::decode<AuditEvent>(R"({"id":")" + id + R"(","kind":"questionVoided","recordedAt":1,"detail":"","extra":true})"));
}

} // namespace
} // namespace learnkit
