#include "learnkit/records/chapter.hpp"

namespace learnkit {

const std::vector<Chapter>& Chapter::demo()
{
    static const std::vector<Chapter> chapters{
        {"math-algebra", "数学", "代数与方程"},    {"math-geometry", "数学", "几何与面积"},
        {"physics-motion", "物理", "运动与速度"},  {"physics-electricity", "物理", "电路与欧姆定律"},
        {"chemistry-atoms", "化学", "原子与元素"},
    };
    return chapters;
}

} // namespace learnkit
