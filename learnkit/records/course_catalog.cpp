#include "learnkit/records/course_catalog.hpp"

#include <string_view>

namespace learnkit {

namespace {

struct UnitRow {
    std::string_view id, title, topics; // topics joined with "|"
};

struct CourseRow {
    std::string_view id, title, syllabus, sourcePath;
    bool tiered;
    std::vector<UnitRow> units;
};

std::vector<std::string> splitTopics(std::string_view joined)
{
    std::vector<std::string> topics;
    for (std::size_t start = 0;;) {
        const auto bar = joined.find('|', start);
        topics.emplace_back(joined.substr(start, bar - start));
        if (bar == std::string_view::npos) return topics;
        start = bar + 1;
    }
}

std::vector<CourseRow> courseRows()
{
    return {
        {"0580",
         "数学",
         "2025–2027",
         "/Images/662466-2025-2027-syllabus.pdf",
         true,
         {
             {"1", "数与运算",
              "整数与数的类型|集合|幂与根|分数、小数、百分数|运算顺序|估算与精度|比与比例|变化率与百分比|标准形式|时间与金钱"},
             {"2", "代数与图像", "表达式与代入|展开与因式分解|方程与不等式|公式变形|数列|函数与图像"},
             {"3", "坐标几何", "坐标|直线梯度|长度与中点|直线方程|平行与垂直"},
             {"4", "几何", "角与多边形|对称与相似|全等|圆与角|作图与轨迹|方位角"},
             {"5", "面积与体积", "单位换算|周长与面积|圆与扇形|表面积与体积|复合图形"},
             {"6", "三角学", "勾股定理|直角三角形|正弦与余弦定理|三角形面积|三维问题"},
             {"7", "变换与向量", "平移、反射、旋转、放大|向量运算|向量几何"},
             {"8", "概率", "概率与相对频率|树状图|独立与相关事件|条件概率"},
             {"9", "统计", "数据表示与抽样|平均数与离散程度|频数与累计频数|直方图|散点图与相关"},
         }},
        {"0500",
         "第一语言英语",
         "2027–2029",
         "/Images/718783-2027-2029-syllabus.pdf",
         false,
         {
             {"R", "阅读", "明确与隐含含义|观点与态度|分析和评价|作者语言效果|选择信息与概括"},
             {"W", "写作", "定向写作|描述写作|叙事写作|结构与衔接|语体、词汇与语言准确性"},
         }},
        {"0264",
         "商务",
         "2027–2029",
         "/Images/718123-2027-2029-syllabus.pdf",
         false,
         {
             {"1", "商业活动", "商业活动与经济部门|创业、企业规模与成长|企业组织形式|企业目标与利益相关者"},
             {"2", "企业中的人员", "人力资源管理|组织与管理|沟通方式|员工激励"},
             {"3", "市场营销", "市场与营销|市场调查|营销组合|法律控制"},
             {"4", "运营管理", "生产|技术|可持续性|成本、规模与盈亏平衡|质量|选址"},
             {"5", "财务信息与决策", "融资|现金流预测|盈亏|财务状况|账目分析"},
             {"6", "外部因素", "经济环境|国际经济|环境|伦理|压力团体"},
         }},
        {"0455",
         "经济学",
         "2027–2029",
         "/Images/718148-2027-2029-syllabus.pdf",
         false,
         {
             {"1", "基本经济问题", "稀缺性|生产要素|机会成本|生产可能性曲线"},
             {"2", "资源配置", "市场作用|需求与供给|价格决定与变动|需求与供给价格弹性|市场制度|市场失灵|混合经济"},
             {"3", "微观经济决策者", "货币与银行|家庭|劳动者|企业|生产|成本、收益和目标|市场类型"},
             {"4", "政府与宏观经济", "政府干预|财政政策|货币政策|供给侧政策|经济增长|就业与失业|通货膨胀"},
             {"5", "经济发展", "生活水平|贫困|人口|国家间发展差异"},
             {"6", "国际贸易与全球化", "专业化与自由贸易|全球化与贸易限制|汇率|国际收支经常账户"},
         }},
        {"0653",
         "综合科学",
         "2025–2027",
         "/Images/662474-2025-2027-syllabus.pdf",
         true,
         {
             {"B1", "生物的特征", "生命活动与分类"},
             {"B2", "细胞", "细胞结构、功能与放大倍数"},
             {"B3", "物质进出细胞", "扩散|渗透|主动运输"},
             {"B4", "生物分子", "营养物质|食物检测"},
             {"B5", "酶", "酶的作用|温度与酸碱度"},
             {"B6", "植物营养", "光合作用|叶片结构"},
             {"B7", "人体营养", "膳食|消化与吸收"},
             {"B8", "植物运输", "木质部与韧皮部|蒸腾"},
             {"B9", "动物运输", "循环系统|血液"},
             {"B10", "疾病与免疫", "病原体|免疫与预防"},
             {"B11", "人体气体交换", "气体交换结构|通气"},
             {"B12", "呼吸作用", "有氧与无氧呼吸"},
             {"B13", "药物", "药物作用与危害"},
             {"B14", "生殖", "植物与人类生殖"},
             {"B15", "生物与环境", "食物链|能量传递|养分循环"},
             {"B16", "人类对生态系统的影响", "污染|保护与可持续性"},
             {"C1", "物质状态", "粒子模型|状态变化"},
             {"C2", "原子、元素与化合物", "原子结构|化学键|元素、化合物与混合物"},
             {"C3", "化学计量", "化学式|方程式|相对质量与计算"},
             {"C4", "电化学", "电解"},
             {"C5", "化学能量", "吸热与放热"},
             {"C6", "化学反应", "反应类型|反应速率"},
             {"C7", "酸、碱与盐", "酸碱反应|盐的制备"},
             {"C8", "元素周期表", "元素性质与趋势"},
             {"C9", "金属", "金属性质|反应性与提取"},
             {"C10", "环境化学", "水|空气与环境"},
             {"C11", "有机化学", "燃料|有机物结构与反应"},
             {"C12", "实验技术与化学分析", "分离|物质鉴别与检测"},
             {"P1", "运动、力与能量", "测量|运动|质量与重量|密度|力|能量与功率|压强"},
             {"P2", "热物理", "热性质|热传递"},
             {"P3", "波", "波的性质|光|电磁波|声音"},
             {"P4", "电学", "电荷、电流、电压与电阻|电路|电能与安全"},
             {"P5", "空间物理", "地球与太阳系|恒星与宇宙"},
             {"EXP", "实验技能（跨章节）", "变量控制|测量与记录|数据、图表与结论|误差与改进|实验安全"},
         }},
        {"0452",
         "会计",
         "2027–2029",
         "/Images/718141-2027-2029-syllabus.pdf",
         false,
         {
             {"1", "会计基础", "会计目的|会计等式"},
             {"2", "数据来源与记录", "复式记账|业务凭证|原始账簿"},
             {"3", "记录核验", "试算平衡|错误更正|银行调节|控制账户"},
             {"4", "会计处理", "资本与收益|折旧与处置|应付与应收调整|坏账|存货"},
             {"5", "财务报表编制", "独资企业|合伙企业|有限公司|制造业|社团|不完整记录"},
             {"6", "分析与解释", "会计比率|比率解释|企业比较|利益相关者|报表局限"},
             {"7", "会计概念与现代实践", "会计概念|伦理|技术与可持续性"},
         }},
    };
}

std::vector<CambridgeCourse> buildCourses()
{
    std::vector<CambridgeCourse> courses;
    for (const auto& row : courseRows()) {
        CambridgeCourse course{std::string(row.id),
                               std::string(row.title),
                               std::string(row.syllabus),
                               "https://" + std::string(CambridgeCurriculum::syllabusHost) + std::string(row.sourcePath),
                               row.tiered,
                               {}};
        for (const auto& unit : row.units)
            course.units.push_back({std::string(unit.id), std::string(unit.title), splitTopics(unit.topics)});
        courses.push_back(std::move(course));
    }
    return courses;
}

} // namespace

std::vector<Chapter> CambridgeCourse::chapters() const
{
    std::vector<Chapter> result;
    result.reserve(units.size());
    for (const auto& unit : units)
        result.push_back({CambridgeCurriculum::chapterID(id, unit.id), title + " · " + id, unit.id + " " + unit.title});
    return result;
}

CourseTier CambridgeCourse::defaultTier() const { return id == "0580" ? CourseTier::extended : CourseTier::core; }

namespace CambridgeCurriculum {

const std::vector<CambridgeCourse>& courses()
{
    static const std::vector<CambridgeCourse> table = buildCourses();
    return table;
}

const std::vector<Chapter>& chapters()
{
    static const std::vector<Chapter> all = [] {
        std::vector<Chapter> result;
        for (const auto& course : courses())
            for (auto& chapter : course.chapters()) result.push_back(std::move(chapter));
        return result;
    }();
    return all;
}

std::string chapterID(std::string_view courseID, std::string_view unitID)
{
    std::string id = "cambridge-2027-";
    id += courseID;
    id += '-';
    id += unitID;
    return id;
}

const CambridgeCourse* course(std::string_view chapter)
{
    constexpr std::string_view prefix = "cambridge-2027-";
    if (chapter.substr(0, prefix.size()) != prefix) return nullptr;
    for (const auto& course : courses()) {
        const auto rest = chapter.substr(prefix.size());
        if (rest.size() <= course.id.size() + 1 || rest.substr(0, course.id.size()) != course.id || rest[course.id.size()] != '-')
            continue;
        const auto unitID = rest.substr(course.id.size() + 1);
        for (const auto& unit : course.units)
            if (unit.id == unitID) return &course;
    }
    return nullptr;
}

const CambridgeCourse* courseWithID(std::string_view courseID)
{
    for (const auto& course : courses())
        if (course.id == courseID) return &course;
    return nullptr;
}

} // namespace CambridgeCurriculum

} // namespace learnkit
