/*
 * Checks that the model answers in JSON, and turns a finished report into short study advice. Both
 * operations send a system and a user text to the configured model without an image, and pass the
 * stop token on.
 */
#include "learnkit/ai/ai_study_engine.hpp"

#include "learnkit/ai/model_call.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnkit {

AIStudyEngine::AIStudyEngine(AIConfiguration configuration, std::shared_ptr<const AITransport> transport,
                             std::shared_ptr<SyllabusSource> source)
    : config_(std::move(configuration)), transport_(std::move(transport)), source_(std::move(source))
{
}

void AIStudyEngine::testConnection(std::stop_token stop)
{
    const std::string system = "Return JSON only.";
    const std::string user = R"(Return exactly {"ok":true})";
    // The transport's own errors pass unchanged: this is the check of the transport itself.
    const auto reply
        = json::parse(transport_->complete(system, user, config_.model, std::nullopt, AIOutputShape::connection, stop));
    // The order matters: a reply that is no object, or has no "ok", is never indexed. The string
    // "true" does not pass.
    bool passed = reply.is_object() && reply.contains("ok") && reply["ok"] == true;
    // Extra fields must be booleans too: an added "note":"hi" fails the test, an added
    // "extra":false does not.
    for (const auto& [name, value] : reply.items()) passed = passed && value.is_boolean();
    if (!passed) throw StudyError::service("模型未通过 JSON 连接测试。");
}

ReportNarrative AIStudyEngine::explain(const StudyReport& report, std::stop_token stop)
{
    static const std::string system
        = "你是一位鼓励学生的学习教练。仅根据提供的已核验事实给出中文行动建议。不要生成、修改或预测成绩，不要声称相较历史进步或下"
          "降。"
          "每段引用一个真实 factID，suggestion 只写具体、温和、可完成的学习建议，不重复统计数字、日期或等级，不包含任何数字。"
          "不要施压、比较其他学生或推断作弊。最多三段。输出严格 JSON。";
    // The same list goes into the prompt and into the check of the answer, so factIDs are compared
    // with what the model was shown.
    const auto facts = report.facts();
    const std::string user
        = "事实数据：" + promptJSON(facts)
          + R"(。返回 {"paragraphs":[{"factID":"提供的事实 ID","suggestion":"建议"}]}。事实陈述由程序显示，你只补充建议。)";
    const auto reply = callModel(*transport_, {system, user, config_.model, std::nullopt, AIOutputShape::report}, stop);
    auto narrative = json::decode<ReportNarrative>(reply);
    narrative.validated(facts);
    return narrative;
}

} // namespace learnkit
