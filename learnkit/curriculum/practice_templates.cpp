#include "learnkit/curriculum/practice_templates.hpp"

#include "learnkit/support/numbers.hpp"

#include <cmath>
#include <vector>

namespace learnkit {

namespace {

struct Template {
    std::string_view course;
    std::string_view unit;
    std::optional<CourseTier> tier; // absent: the same template for both tiers
    double marks;
    std::string_view unitText;
    std::string_view explanation;
    std::string (*prompt)(const PracticeDraws&);
    double (*answer)(const PracticeDraws&);
    double tolerance = 0.01;
};

const std::vector<Template>& templates()
{
    using D = const PracticeDraws&;
    constexpr auto extended = CourseTier::extended;
    constexpr auto core = CourseTier::core;
    static const std::vector<Template> table{
        {"0580", "1", std::nullopt, 3, "$",
         "Multiply the original price by (1 + r/100), then by (1 - r/100). The percentages act on different amounts.",
         [](D d) {
             return "A laptop costs $" + fmt(100 * d.a) + ". Its price rises by " + fmt(d.b)
                    + "%, then the new price is reduced by " + fmt(d.b) + "%. Calculate the final price.";
         },
         [](D d) { return 100 * d.a * (1 + d.b / 100) * (1 - d.b / 100); }},
        {"0580", "2", extended, 3, "", "Substitute for y in the second equation and collect the x terms.",
         [](D d) {
             return "The equations are y = " + fmt(d.a) + "x + " + fmt(d.b) + " and x + y = " + fmt((d.a + 1) * d.c + d.b)
                    + ". Solve simultaneously and enter the value of x.";
         },
         [](D d) { return double(d.c); }},
        {"0580", "2", core, 2, "", "Divide both sides by the coefficient, then add the number inside the brackets.",
         [](D d) { return "Solve " + fmt(d.a) + "(x - " + fmt(d.b) + ") = " + fmt(d.a * d.c) + ". Enter x."; },
         [](D d) { return d.b + d.c; }},
        {"0580", "3", std::nullopt, 2, "", "Gradient = change in y / change in x.",
         [](D d) {
             return "A line passes through (" + fmt(d.a) + ", " + fmt(d.b) + ") and (" + fmt(d.a + d.c) + ", "
                    + fmt(d.b + 2 * d.c) + "). Find its gradient.";
         },
         [](D) { return 2.0; }},
        {"0580", "4", std::nullopt, 2, "degrees", "The exterior angles sum to 360 degrees. Divide 360 by the number of sides.",
         [](D d) {
             return "A regular polygon has " + fmt(double(d.c + 3))
                    + " sides. Calculate each exterior angle. Give your answer to 2 decimal places.";
         },
         [](D d) { return 360.0 / double(d.c + 3); }},
        {"0580", "5", std::nullopt, 3, "cm³", "Volume = pi × radius² × height.",
         [](D d) {
             return "A cylinder has radius " + fmt(d.a) + " cm and height " + fmt(d.b)
                    + " cm. Calculate its volume, using pi = 3.142. Give your answer to 2 decimal places.";
         },
         [](D d) { return 3.142 * d.a * d.a * d.b; }},
        {"0580", "6", extended, 3, "cm²", "Area = 1/2 ab sin(C). Here sin(30°) = 1/2.",
         [](D d) {
             return "Two sides of a triangle are " + fmt(d.a) + " cm and " + fmt(d.b)
                    + " cm. Their included angle is 30 degrees. Calculate the area.";
         },
         [](D d) { return d.a * d.b * 0.25; }},
        {"0580", "6", core, 2, "cm", "Apply Pythagoras: c² = a² + b².",
         [](D d) {
             return "A right-angled triangle has perpendicular sides of " + fmt(double(3 * d.c)) + " cm and "
                    + fmt(double(4 * d.c)) + " cm. Calculate the hypotenuse.";
         },
         [](D d) { return double(5 * d.c); }},
        {"0580", "7", std::nullopt, 2, "", "Add the y-component of the translation vector to the original y-coordinate.",
         [](D d) {
             return "Point A is (" + fmt(d.a) + ", " + fmt(d.b) + "). A translation by the vector (" + fmt(double(d.c)) + ", -"
                    + fmt(double(d.c + 1)) + ") maps A to B. Enter the y-coordinate of B.";
         },
         [](D d) { return d.b - double(d.c + 1); }},
        {"0580", "8", extended, 3, "", "Multiply r/(r+b) by (r-1)/(r+b-1).",
         [](D d) {
             return "A bag contains " + fmt(d.a) + " red and " + fmt(d.b)
                    + " blue counters. Two counters are selected without replacement. Calculate the probability that both are "
                      "red. Give your answer to 3 decimal places.";
         },
         [](D d) { return d.a * (d.a - 1) / ((d.a + d.b) * (d.a + d.b - 1)); }, 0.00051},
        {"0580", "8", core, 2, "", "Probability = number of blue counters / total counters.",
         [](D d) {
             return "A bag contains " + fmt(d.a) + " red and " + fmt(d.b)
                    + " blue counters. Calculate the probability of choosing a blue counter. Give your answer to 3 decimal "
                      "places.";
         },
         [](D d) { return d.b / (d.a + d.b); }, 0.00051},
        {"0580", "9", std::nullopt, 3, "",
         "Recover the original total using mean × count, add the extra value, then divide by the new count.",
         [](D d) {
             return "The mean of " + fmt(double(d.c + 2)) + " values is " + fmt(d.a) + ". One additional value is " + fmt(d.b)
                    + ". Calculate the new mean to 2 decimal places.";
         },
         [](D d) { return (d.a * double(d.c + 2) + d.b) / double(d.c + 3); }},
        {"0452", "1", std::nullopt, 2, "$", "Assets = liabilities + equity, so equity = assets - liabilities.",
         [](D d) {
             return "A business has assets of $" + fmt(1000 * d.a) + " and liabilities of $" + fmt(100 * d.b)
                    + ". Calculate owner's equity.";
         },
         [](D d) { return 1000 * d.a - 100 * d.b; }},
        {"0452", "4", std::nullopt, 3, "$", "Annual depreciation = (cost - residual value) / useful life.",
         [](D d) {
             return "Equipment costs $" + fmt(1000 * d.a) + " and has a residual value of $" + fmt(100 * d.b)
                    + ". Its useful life is " + fmt(double(d.c))
                    + " years. Calculate annual straight-line depreciation to 2 decimal places.";
         },
         [](D d) { return (1000 * d.a - 100 * d.b) / double(d.c); }},
        {"0452", "6", std::nullopt, 2, "",
         "Current ratio = current assets / current liabilities. This task awards marks for the final ratio only.",
         [](D d) {
             return "Current assets are $" + fmt(1000 * d.a) + "; current liabilities are $" + fmt(100 * d.b)
                    + ". Calculate the current ratio to 2 decimal places, entering the number before ':1'.";
         },
         [](D d) { return 10 * d.a / d.b; }},
        {"0653", "P1", std::nullopt, 2, "m/s²", "Acceleration = change in velocity / time.",
         [](D d) {
             return "A trolley starts from rest and reaches " + fmt(d.a) + " m/s in " + fmt(d.b)
                    + " s with constant acceleration. Calculate its acceleration to 2 decimal places.";
         },
         [](D d) { return d.a / d.b; }},
        {"0653", "P3", std::nullopt, 2, "m/s", "Wave speed = frequency × wavelength.",
         [](D d) {
             return "A wave has frequency " + fmt(10 * d.a) + " Hz and wavelength " + fmt(d.b / 10) + " m. Calculate its speed.";
         },
         [](D d) { return d.a * d.b; }},
        {"0653", "P4", std::nullopt, 2, "ohms", "Resistance = potential difference / current.",
         [](D d) {
             return "A resistor carries a current of " + fmt(d.a / 10) + " A at a potential difference of " + fmt(d.b)
                    + " V. Calculate the resistance to 2 decimal places.";
         },
         [](D d) { return 10 * d.b / d.a; }},
        {"0455", "6", std::nullopt, 2, "local currency units",
         "Multiply the USD amount by the number of local currency units per USD.",
         [](D d) {
             return "An exchange rate is 1 USD = " + fmt(d.b) + " local currency units. An importer pays USD " + fmt(100 * d.a)
                    + ". Calculate the payment in local currency.";
         },
         [](D d) { return 100 * d.a * d.b; }},
    };
    return table;
}

} // namespace

std::string fmt(double value)
{
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15)
        return numbers::integer(static_cast<std::int64_t>(value));
    return numbers::fixed(value, 2);
}

std::optional<NumericTask> numericTask(std::string_view courseID, std::string_view unitID, CourseTier tier,
                                       const PracticeDraws& draws)
{
    for (const auto& t : templates()) {
        if (t.course != courseID || t.unit != unitID || (t.tier && *t.tier != tier)) continue;
        NumericTask task{t.prompt(draws), t.answer(draws),         t.tolerance,
                         t.marks,         std::string(t.unitText), std::string(t.explanation)};
        if (!task.unit.empty()) task.prompt += "\nGive your answer in " + task.unit + ".";
        return task;
    }
    return std::nullopt;
}

} // namespace learnkit
