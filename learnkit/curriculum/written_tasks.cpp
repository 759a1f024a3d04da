/*
 * Holds a fixed table of written-answer exercises, each pairing a question with marking guidance,
 * a mark total and a list of marking criteria, looked up by a key that starts with a course code.
 * The whole table is built in one go on the first call, and later calls hand back that same
 * read-only object. Question texts are templates: some carry markers such as {place} or {a},
 * others bare letters A, B and C, and they are stored and returned with those markers still in
 * place. Guidance is worded to hold for whatever values are put in, so a question and its guidance
 * have to be changed together.
 */
#include "learnkit/curriculum/written_tasks.hpp"

namespace learnkit {

// Gives shared access to the table without copying it. The transparent comparator std::less<> lets
// find() take a std::string_view or a literal without building a std::string first. Because the
// map is const, operator[] cannot be used, so a caller has to use find() and handle a key with no
// entry; course 0580, for example, has none here. Iteration follows text order rather than topic
// number: "0653-B10" comes before "0653-B2", and "0500-W" comes just before "0500-W-description".
const std::map<std::string, WrittenTask, std::less<>>& writtenTasks()
{
    // A function-local static is initialised the first time control reaches it, so this works even
    // when called while other globals are still being set up. The language guarantees that
    // simultaneous first calls build it only once, and that if building throws, for instance when
    // memory runs out, the next call tries again. The immediately invoked lambda allows a helper
    // list to exist during construction while the finished map stays const, which is what makes
    // later concurrent reads possible without a lock.
    static const std::map<std::string, WrittenTask, std::less<>> table = [] {
        // Shared criteria for the entries of courses 0264, 0452, 0455 and 0653; the four 0500
        // entries spell out their own instead. Each use copies the vector into its entry, so this
        // local may disappear when the lambda returns. Rewording a line here therefore changes the
        // criteria of all those courses at once, while a single task that needs different criteria
        // should be given its own braced list in place of this name.
        const std::vector<std::string> standard{"Scientific or subject accuracy", "Relevant evidence and clear reasoning",
                                                "Completeness and appropriate terminology"};
        // Each entry is a key, then question, guidance, marks and criteria in that order; the two
        // texts are adjacent strings, so a missing comma would join them. Bracketed marks in a
        // question must add up to the number: 4 + 4 + 6 = 14 for "0500-R". Braced markers occur
        // only in questions, but A, B and C also appear in guidance, and "A" is often just the
        // article, as in "A manufacturer employs A production workers". Formulas must survive any
        // values: in "0264-4" contribution is (B + 10) - B = 10, so A = 4 gives 4000 / 10 = 400
        // units, the stated A × 100. A repeated key is dropped without an error.
        return std::map<std::string, WrittenTask, std::less<>>{
            {"0500-R",
             {"Read the original passage below.\n\nThe {place} library had always closed at six. When a proposal arrived to keep "
              "it open until nine, the manager saw opportunity where others saw expense. Students were already sitting on its "
              "steps after closing, using the faint wireless signal that reached the street. Inside, however, the last hour of "
              "each day was often quiet.\n\nAt a public meeting, a shopkeeper supported the plan. A brighter street, she argued, "
              "would make customers feel safer. A resident living above the library worried that late visitors would keep his "
              "children awake. The manager promised a three-month trial, with a quiet entrance on the opposite side of the "
              "building. She also proposed that volunteers assist the evening staff. One librarian welcomed the extra help but "
              "asked who would train the volunteers and protect private information.\n\nOn the first evening of the trial, rain "
              "drove the students indoors. Every desk filled, but the room remained almost silent. The manager watched a boy "
              "carefully drying a borrowed book with his sleeve. For the first time, she wondered whether the real question had "
              "ever been the number of visitors.\n\n(a) Explain two reasons for and two concerns about the proposed evening "
              "opening. Use your own words. [4]\n(b) Explain the effect of 'using the faint wireless signal that reached the "
              "street' and 'carefully drying a borrowed book with his sleeve'. Support your interpretation with the passage. "
              "[4]\n(c) Summarise what the library needs to consider before extending opening hours permanently. Write no more "
              "than 100 words. [6]",
              "Possible evidence includes access for students, street activity, staffing and training costs, noise, data "
              "privacy, and the limitations of one busy rainy evening. Accept justified alternative interpretations. Assess "
              "language effects through supported explanation, not technique labels alone. This is an original short practice "
              "passage, not a complete official reading paper.",
              14,
              {"Relevant understanding and inference supported by the passage", "Explanation of language effects",
               "Selective, concise summary in the student's own words"}}},
            {"0500-W",
             {"The {place} council proposes replacing a small public garden with a car park. Some residents say parking would "
              "help local shops. Others value the garden as a quiet place and a home for wildlife.\n\nWrite a letter to the "
              "council evaluating both views and recommending a decision. Develop the ideas, use an appropriate tone, and "
              "organise your argument clearly. Write approximately 250–300 words. [20]\n\nThis is an original writing exercise; "
              "its length and marks are practice settings, not a complete official paper.",
              "A strong response weighs the needs of shoppers, residents and wildlife, develops reasons rather than repeating "
              "the prompt, and reaches a supported recommendation. Alternatives such as shared parking or retaining part of the "
              "garden may be valid. Evaluate structure, audience, vocabulary, grammar and accuracy using the stated practice "
              "criteria.",
              20,
              {"Development and evaluation of the supplied ideas", "Organisation and appropriate register",
               "Vocabulary and sentence control", "Spelling, punctuation and grammar"}}},
            {"0500-W-description",
             {"Describe the {place} railway station in the moments before and after a storm arrives. Develop atmosphere through "
              "precise sensory details and an organised viewpoint. Write approximately 350–450 words. [20]\n\nThis is an "
              "original composition exercise with practice marks.",
              "Assess a sustained descriptive focus, selection of sensory detail, deliberate organisation and language control. "
              "Do not require a particular interpretation or award marks just for naming literary techniques.",
              20,
              {"Developed descriptive detail and atmosphere", "Coherent organisation and viewpoint",
               "Vocabulary and sentence control", "Spelling, punctuation and grammar"}}},
            {"0500-W-narrative",
             {"Write a story set in {place} in which a character discovers that an apparently small decision has unexpected "
              "consequences. Develop character, events and a convincing ending. Write approximately 350–450 words. [20]\n\nThis "
              "is an original composition exercise with practice marks.",
              "Assess a developed, coherent narrative, purposeful characterisation and a controlled ending. Alternative plots "
              "are valid; there is no single model story. Judge language quality and accuracy in context.",
              20,
              {"Developed plot and characterisation", "Narrative structure and pacing", "Vocabulary and sentence control",
               "Spelling, punctuation and grammar"}}},
            {"0264-1",
             {"A sole trader employs A people and wants to expand by opening B new outlets. She is considering becoming a "
              "private limited company. Explain one benefit and one risk of expansion. Evaluate whether incorporation is "
              "appropriate, considering finance, ownership and stakeholder objectives.",
              "Apply benefits and risks to the expanding business; distinguish limited liability from guaranteed success; "
              "balance control and access to finance; reach a justified decision.",
              8, standard}},
            {"0264-2",
             {"A manufacturer employs A production workers. Absence has risen after overtime became compulsory. The manager can "
              "offer a bonus of B currency units per shift or introduce flexible shifts. Explain how motivation and "
              "communication may affect productivity. Recommend one response and justify it.",
              "Link compulsory overtime to falling motivation and rising absence, and explain how two-way communication and "
              "financial or non-financial motivators affect output per worker. A bonus of B per shift adds cost across all A "
              "workers, while flexible shifts address the cause; accept either recommendation when it is justified against cost "
              "and staff needs.",
              8, standard}},
            {"0264-3",
             {"A café sells A meals per day at a price of B currency units. It wants to attract students through either "
              "social-media promotion or a lower price. Identify suitable market research, explain how its results could "
              "influence the marketing mix, and recommend an approach.",
              "Suggest suitable primary research, such as a student survey, and secondary research, such as competitors' prices, "
              "and explain how the findings shape product, price, place and promotion. Current daily revenue is A × B currency "
              "units, so a lower price must attract enough extra sales to pay for itself. Accept either approach when the "
              "recommendation follows from the evidence.",
              8, standard}},
            {"0264-4",
             {"A workshop has fixed costs of A × 1000 currency units per month. Each product sells for B + 10 units and has "
              "variable cost B. (a) Calculate monthly break-even output. [2] (b) Evaluate whether introducing automated "
              "production would improve the workshop's performance, considering cost, quality and sustainability. [6]",
              "Unit contribution is 10, so break-even output is A × 100 units. For automation, consider capital cost, capacity, "
              "consistency, skills and environmental effects. Give a context-specific conclusion.",
              8, standard}},
            {"0264-5",
             {"A retailer begins a month with A × 100 currency units in cash, expects receipts of B × 100, and expects payments "
              "of (A + B + C) × 100. Prepare the closing cash balance. Explain why profit and cash are different. Recommend a "
              "suitable way to manage the forecast shortage.",
              "Closing balance = A × 100 + B × 100 - (A + B + C) × 100 = -C × 100, a shortage of C × 100 currency units. Profit "
              "records revenue and costs when earned or incurred, while cash records the timing of receipts and payments. Accept "
              "a justified remedy such as an overdraft, delaying payments or collecting receivables sooner.",
              8, standard}},
            {"0264-6",
             {"An exporter uses imported materials costing A × 100 currency units per batch. Interest rates are rising, its "
              "currency is appreciating, and a pressure group is criticising its packaging. Analyse two likely effects on the "
              "business and recommend a response, considering both cost and reputation.",
              "Analyse effects such as higher borrowing costs, cheaper imported materials for the A × 100 batch, less "
              "competitive export prices and damage to reputation from the packaging campaign. Recommend a response that weighs "
              "cost against reputation, such as recyclable packaging or reviewing loans; accept other justified recommendations.",
              8, standard}},
            {"0455-1",
             {"A community has land that can produce either A tonnes of food or B units of renewable energy. Explain scarcity "
              "and opportunity cost using this example. Draw or describe a production possibility curve and distinguish a "
              "movement along it from an outward shift.",
              "Define scarcity as limited land meeting unlimited wants, and state the opportunity cost of A tonnes of food as "
              "the B units of energy forgone, or the reverse. A movement along the curve reallocates existing resources; an "
              "outward shift needs more or better resources or technology. Accept a labelled sketch or a precise description.",
              6, standard}},
            {"0455-2",
             {"A tax increases the cost of producing a good. Before the tax, price is A and quantity sold is B × 100. Explain "
              "the likely effect on market price and quantity using supply and demand. Discuss how price elasticity of demand "
              "affects the burden on consumers.",
              "Supply shifts left, so price rises above A and quantity falls below B × 100. The more inelastic the demand, the "
              "larger the share of the tax consumers pay through higher prices; with elastic demand producers bear more. Accept "
              "a correctly labelled diagram or an equivalent description.",
              6, standard}},
            {"0455-3",
             {"A firm employs A workers and faces competition from B similar firms. It invests in training and new machinery. "
              "Analyse how this may affect productivity, average costs and wages. Explain why higher productivity does not "
              "guarantee higher profit.",
              "Relate output per worker to productivity; consider fixed/investment costs, economies of scale, wage bargaining, "
              "prices and demand. Profit depends on revenue as well as cost.",
              6, standard}},
            {"0455-4",
             {"A country's annual inflation rate is A%, and unemployment is B%. Its central bank is considering higher interest "
              "rates. Analyse two effects of this policy and discuss whether it will reduce inflation without worsening "
              "unemployment.",
              "Analyse how higher interest rates reduce borrowing, spending and investment and may strengthen the currency, "
              "lowering inflation from A%. Weigh this against the risk that weaker demand pushes unemployment above B%, and "
              "reach a judgement; time lags and cost-push causes of inflation are valid points.",
              8, standard}},
            {"0455-5",
             {"Country X has real GDP per head of A × 1000 dollars; Country Y has B × 1000 dollars. Explain why these figures "
              "alone cannot establish which country has the higher standard of living. Discuss how poverty, population "
              "structure, health and education affect the comparison.",
              "Explain that GDP per head of A × 1000 and B × 1000 dollars ignores distribution, price levels, non-market output "
              "and quality of life. Discuss how poverty, population structure, health and education change the comparison; "
              "composite measures such as the HDI are acceptable support.",
              6, standard}},
            {"0452-2",
             {"A business buys inventory on credit for A × 100 currency units, then pays the supplier B × 10. Record the debit "
              "and credit entries for both transactions. Identify the source documents and books of prime entry involved.",
              "Purchase: debit purchases and credit the supplier's account with A × 100. Payment: debit the supplier's account "
              "and credit bank with B × 10. Name the purchase invoice and the purchases journal for the first transaction, and "
              "the cheque counterfoil or bank record and the cash book for the second.",
              6, standard}},
            {"0452-3",
             {"The bank statement shows a credit balance of A × 100 currency units. Cheques of B × 10 have not yet been "
              "presented, and receipts of C × 100 have not yet been credited. Prepare a bank reconciliation to the cash-book "
              "bank balance, assuming no other differences. Explain why reconciliation does not correct every bookkeeping error.",
              "Cash-book bank balance = A × 100 - B × 10 + C × 100, adjusting the statement for unpresented cheques and "
              "uncredited receipts. Reconciliation reveals timing differences and bank errors, but errors of omission or wrong "
              "amounts recorded in both the cash book and the ledger remain.",
              6, standard}},
            {"0452-5",
             {"A sole trader has revenue of A × 1000 currency units, opening inventory of B × 100, purchases of A × 100, and "
              "closing inventory of C × 100. (a) Prepare the trading section showing cost of sales and gross profit. [4] (b) "
              "Explain how a manufacturing business and a club would use different financial statements. [4]",
              "Cost of sales = opening inventory + purchases - closing inventory. Gross profit = revenue - cost of sales. "
              "Distinguish manufacturing cost of production from club income/expenditure and accumulated funds; reward relevant "
              "explanations.",
              8, standard}},
            {"0452-7",
             {"An accountant is asked to delay recording an expense of A × 100 currency units so this year's profit looks "
              "higher. Explain the relevant accounting concepts and ethical problem. Evaluate one benefit and one limitation of "
              "using accounting software to prevent this practice.",
              "Identify the accruals (matching) and prudence concepts and the duties of integrity and objectivity; delaying the "
              "A × 100 expense overstates this year's profit by that amount. Software can enforce dates, approvals and audit "
              "trails but cannot stop deliberate misuse by authorised users; accept other relevant benefits and limitations.",
              6, standard}},
            {"0653-B1",
             {"An unfamiliar organism moves toward light, takes in nutrients and releases waste. Explain how these observations "
              "relate to the characteristics of living organisms. Identify two further observations needed to support a "
              "conclusion that it is living.",
              "Link moving toward light to sensitivity and movement, taking in nutrients to nutrition, and releasing waste to "
              "excretion. Two further observations could be growth, reproduction or respiration; accept any valid "
              "characteristics with a way of observing them.",
              4, standard}},
            {"0653-B2",
             {"A plant cell image is {a} mm wide and the actual cell is {b} micrometres wide. Calculate magnification, showing "
              "the unit conversion. Explain the functions of the cell wall and chloroplasts.",
              "Convert millimetres to micrometres by multiplying by 1000, then divide image size by actual size. The wall "
              "provides support; chloroplasts absorb light for photosynthesis.",
              5, standard}},
            {"0653-B3",
             {"Potato strips of initial mass {a} g are placed in water and in concentrated sugar solution. Predict the mass "
              "change in each and explain it using osmosis. Identify one variable that should be controlled.",
              "The strip in water gains mass because water enters by osmosis from the dilute solution through the partially "
              "permeable membrane; in the concentrated sugar solution it loses mass as water leaves. Accept any valid controlled "
              "variable, such as strip size, time or temperature.",
              5, standard}},
            {"0653-B4",
             {"A food sample gives a positive starch test and a negative reducing-sugar test. Describe both tests, including "
              "reagents, conditions and positive results. Explain why a negative result does not prove that every nutrient is "
              "absent.",
              "Starch: add iodine solution; blue-black shows starch. Reducing sugar: heat with Benedict's solution in a water "
              "bath; a brick-red precipitate is positive and a blue colour negative. A negative test shows only that the tested "
              "nutrient was not detected; other nutrients need their own tests.",
              5, standard}},
            {"0653-B5",
             {"An enzyme is tested at {a} °C and at 80 °C. Explain why its activity may differ. Design a fair comparison of "
              "temperature effects, including how activity would be measured.",
              "Activity rises with temperature up to an optimum as collisions increase, but at 80 °C the active site is "
              "denatured and the substrate no longer fits. A fair comparison keeps enzyme and substrate concentration, pH and "
              "volumes constant and measures product formed or substrate used over time; accept any valid method of measuring.",
              6, standard}},
            {"0653-B6",
             {"A destarched plant is placed in light with part of a leaf covered by opaque foil. Describe how to test the leaf "
              "for starch and explain the expected results. Identify an experimental limitation.",
              "Boil the leaf in water, warm it in ethanol in a water bath away from flames, rinse and add iodine: the uncovered "
              "part turns blue-black and the covered part stays orange-brown, showing light is needed for photosynthesis. Accept "
              "a valid limitation such as light reaching under the foil or incomplete destarching.",
              6, standard}},
            {"0653-B7",
             {"Explain how the small intestine is adapted for absorption and how proteins are digested. Discuss why a diet "
              "containing enough energy may still be nutritionally unbalanced.",
              "Describe villi and microvilli giving a large surface area, a thin lining and a rich blood supply, and proteases "
              "breaking proteins into amino acids. A diet with enough energy can still lack protein, vitamins, minerals or "
              "fibre, or contain too much fat or sugar.",
              6, standard}},
            {"0653-B8",
             {"A leafy shoot loses {a} g of mass over {b} hours. Explain how water moves from the roots to the leaves and is "
              "lost. Predict how increased air movement affects water loss and justify your prediction.",
              "Water enters root hair cells by osmosis, rises in the xylem in the transpiration stream, evaporates from leaf "
              "cells and diffuses out through the stomata; the mean rate of loss is the mass lost divided by the time. More air "
              "movement removes water vapour, keeps the concentration gradient steep and so increases water loss.",
              5, standard}},
            {"0653-B9",
             {"Compare arteries, veins and capillaries in relation to their functions. Explain how red blood cells are adapted "
              "to transport oxygen and why the heart has separate left and right sides.",
              "Relate thick, elastic artery walls to high pressure, valves and a wide lumen in veins to low-pressure return, and "
              "capillary walls one cell thick to exchange. Red blood cells carry haemoglobin, lack a nucleus and are biconcave; "
              "separate sides keep oxygenated and deoxygenated blood apart and allow different pressures for lungs and body.",
              6, standard}},
            {"0653-B10",
             {"Explain how a pathogen can spread through contaminated water. Describe two measures that reduce transmission and "
              "explain how vaccination can provide protection against a particular disease.",
              "Explain infection when contaminated water is drunk or used for food, and give measures such as water treatment, "
              "sanitation or hand washing. Vaccination introduces antigens so lymphocytes make specific antibodies and memory "
              "cells, giving a faster response to later infection; accept other valid measures.",
              6, standard}},
            {"0653-B11",
             {"Explain how alveoli are adapted for gas exchange. Describe how the diaphragm and ribs change during inhalation, "
              "and relate these movements to air pressure and airflow.",
              "Alveoli have a large surface area, thin walls, a moist lining and a good blood supply. During inhalation the "
              "external intercostal muscles raise the ribs and the diaphragm contracts and flattens, so chest volume increases, "
              "pressure falls below atmospheric pressure and air flows in.",
              6, standard}},
            {"0653-B12",
             {"Compare aerobic respiration with anaerobic respiration in yeast. State the products, explain differences in "
              "energy release, and describe how a yeast experiment could provide evidence of anaerobic respiration.",
              "Aerobic respiration uses oxygen and produces carbon dioxide and water, releasing much more energy; anaerobic "
              "respiration in yeast produces ethanol and carbon dioxide, releasing less. Accept evidence such as gas bubbles or "
              "limewater turning milky from yeast and sugar kept without oxygen.",
              6, standard}},
            {"0653-B13",
             {"A patient asks for antibiotics to treat a viral infection. Explain why this may be inappropriate. Discuss how "
              "misuse of antibiotics can affect future treatment of bacterial disease.",
              "Antibiotics act on bacteria, not viruses, so they will not cure a viral infection. Misuse selects for resistant "
              "bacteria, making future bacterial infections harder to treat; completing prescribed courses and limiting "
              "prescriptions are relevant points.",
              4, standard}},
            {"0653-B14",
             {"Compare sexual and asexual reproduction in plants. Explain one advantage and one disadvantage of each in a "
              "changing environment. Describe the conditions needed for a seed to germinate.",
              "Compare variation and the need for pollination in sexual reproduction with identical offspring and rapid spread "
              "in asexual reproduction, applying each to a changing environment. Germination needs water, oxygen and a suitable "
              "temperature; accept light as unnecessary for most seeds.",
              6, standard}},
            {"0653-B15",
             {"A food chain is grass → insect → bird. Explain why less energy is available at each successive feeding level. "
              "Predict and explain two possible effects of a large reduction in insect numbers.",
              "Energy is lost at each level through respiration, movement, heat and undigested waste, so less is passed on. "
              "Predict effects such as fewer birds through lack of food and more grass through less grazing; accept other "
              "justified effects.",
              5, standard}},
            {"0653-B16",
             {"Fertiliser enters a lake after heavy rain. Explain how this can reduce dissolved oxygen and harm fish. Suggest "
              "two measures that could reduce the risk while allowing farming to continue.",
              "Fertiliser causes algal growth; when the algae die, bacteria decompose them and their aerobic respiration uses up "
              "dissolved oxygen, so fish die. Accept measures such as buffer strips, applying less fertiliser or avoiding "
              "application before rain.",
              6, standard}},
            {"0653-C1",
             {"Use a particle model to explain melting, boiling and evaporation. Explain why evaporation can occur below the "
              "boiling point and why a liquid cools as it evaporates.",
              "Use particle arrangement and energy: particles gain energy and overcome attractions when melting and boiling. "
              "Evaporation happens at the surface below the boiling point as the most energetic particles escape, leaving "
              "particles of lower average energy, so the liquid cools.",
              5, standard}},
            {"0653-C2",
             {"An atom has proton number {a} and mass number {a} + {b}. State the numbers of protons, neutrons and electrons in "
              "the neutral atom. Explain the difference between an element, a compound and a mixture.",
              "Protons and electrons equal proton number; neutrons equal mass number minus proton number. Distinguish one "
              "element, chemical bonding in fixed proportions, and physical mixtures.",
              6, standard}},
            {"0653-C3",
             {"Magnesium reacts with oxygen to form magnesium oxide. Write a balanced equation. Using Ar(Mg) = 24 and Ar(O) = "
              "16, calculate the mass of magnesium oxide produced from {a} g of magnesium if oxygen is in excess. Show your "
              "method.",
              "2Mg + O2 → 2MgO. Mr(MgO) = 40, so the mass of magnesium oxide is the mass of magnesium × 40/24. Award method "
              "marks for moles or a correct mass ratio even after an arithmetic slip.",
              5, standard}},
            {"0653-C4",
             {"Molten lead(II) bromide is electrolysed using inert electrodes. Identify the products and where each forms. "
              "Explain why solid lead(II) bromide does not conduct electricity but the molten substance does.",
              "Lead forms at the cathode and bromine at the anode. In the solid the ions are fixed in a lattice; when molten "
              "they are free to move and carry the current.",
              5, standard}},
            {"0653-C5",
             {"A reaction raises the temperature of water from {a} °C to {a} + {b} °C. Explain what this suggests about energy "
              "transfer. Compare exothermic and endothermic reactions and describe a suitable control for a temperature-change "
              "experiment.",
              "A temperature rise means the reaction released energy to the water, so it is exothermic; endothermic reactions "
              "absorb energy and cool their surroundings. Accept a suitable control such as the same volume of water without the "
              "reaction, or an insulated, lidded container used for every run.",
              5, standard}},
            {"0653-C6",
             {"A student reacts equal masses of marble chips and powdered calcium carbonate with excess acid. Compare the "
              "expected rates and total amounts of gas. Explain how rate could be measured and which variables must remain "
              "constant.",
              "The powder reacts faster because of its larger surface area, but equal masses with excess acid give the same "
              "total volume of gas. Measure rate by gas volume in a syringe or mass loss over time, keeping acid concentration "
              "and volume, temperature and mass of solid constant.",
              6, standard}},
            {"0653-C7",
             {"Describe how to prepare pure dry copper(II) sulfate crystals from copper(II) oxide and dilute sulfuric acid. "
              "Explain the purpose of using excess oxide, filtration and careful evaporation.",
              "Add excess copper(II) oxide to warm dilute sulfuric acid, filter, evaporate the filtrate to the point of "
              "crystallisation, leave it to cool and dry the crystals. Excess oxide uses up all the acid, filtration removes the "
              "unreacted oxide, and gentle evaporation avoids decomposing the hydrated crystals.",
              6, standard}},
            {"0653-C8",
             {"Compare the reactivity trends of Group I metals and Group VII halogens down their groups. Explain how electronic "
              "structure is related to these trends at the level appropriate to your course.",
              "Group I metals become more reactive down the group because the outer electron is further from the nucleus and "
              "more easily lost; Group VII halogens become less reactive because an electron is less easily gained. Accept "
              "explanations at the depth of the student's tier.",
              5, standard}},
            {"0653-C9",
             {"A metal reacts with dilute acid; another does not. Explain what this suggests about their positions relative to "
              "hydrogen in the reactivity series. Describe how reactivity affects the method used to extract a metal from its "
              "ore.",
              "The metal that reacts is above hydrogen in the reactivity series and the other is below it. Metals more reactive "
              "than carbon are extracted by electrolysis and less reactive ones by reduction with carbon; accept examples such "
              "as aluminium and iron.",
              5, standard}},
            {"0653-C10",
             {"Describe how drinking water can be treated and explain why filtration alone may be insufficient. Explain one "
              "cause and one consequence of increased atmospheric carbon dioxide.",
              "Describe sedimentation, filtration and chlorination, explaining that filtration cannot remove dissolved "
              "substances or microbes. Link extra carbon dioxide to burning fossil fuels or deforestation and to the enhanced "
              "greenhouse effect and climate change; accept other valid causes and consequences.",
              6, standard}},
            {"0653-C11",
             {"Compare an alkane with an alkene. Describe a test that distinguishes them and state the expected observations. "
              "Explain why combustion of a hydrocarbon can produce carbon monoxide when oxygen is limited.",
              "Alkanes are saturated and alkenes contain a C=C double bond; bromine water stays orange with an alkane and is "
              "decolourised by an alkene. With limited oxygen, incomplete combustion forms carbon monoxide.",
              5, standard}},
            {"0653-C12",
             {"A mixture contains sand, salt and water. Describe how to recover dry sand and salt. Explain why the order of "
              "separation matters and how you would identify carbon dioxide gas in a separate test.",
              "Add water to dissolve the salt, filter to collect the sand, rinse and dry it, then evaporate the filtrate to "
              "recover the salt. Dissolving must come before filtering so the salt passes through; carbon dioxide turns "
              "limewater milky.",
              5, standard}},
            {"0653-P2",
             {"A metal spoon and a wooden spoon are placed in hot water. Explain why their handles warm at different rates. "
              "Compare conduction, convection and infrared radiation, and explain how insulation reduces heat transfer.",
              "Metal conducts heat well because of free electrons, so its handle warms faster than wood. Compare conduction "
              "through solids, convection currents in fluids and infrared radiation, which needs no medium; insulation traps "
              "air, reducing conduction and convection.",
              6, standard}},
            {"0653-P5",
             {"Explain why the Earth has day and night and why its seasons change. Explain why seasonal changes cannot be "
              "explained simply by the Earth being nearer to the Sun.",
              "Day and night come from the Earth's rotation on its axis every 24 hours; seasons come from the tilt of the axis "
              "as the Earth orbits the Sun. Distance cannot be the cause because the two hemispheres have opposite seasons at "
              "the same time.",
              5, standard}},
            {"0653-EXP",
             {"Plan an investigation of how the length of a pendulum affects its period. State the independent, dependent and "
              "controlled variables; describe measurements and repeats; specify a graph and one method of improving reliability. "
              "Identify a safety precaution.",
              "Vary length, measure time for several oscillations and divide to find period; control amplitude and other "
              "relevant conditions, repeat and average. Label graph axes and discuss timing uncertainty. A written plan is not "
              "evidence of practical manipulation skills.",
              8, standard}},
        };
    }();
    // The reference stays valid until static objects are destroyed at program exit, and since the
    // map is never modified, references and iterators to its entries last just as long. Callers
    // that fill in the markers need to work on their own copy of the text. The strings hold
    // characters outside ASCII, such as ×, ° and →, so in UTF-8 their size() counts bytes and is
    // larger than the number of visible characters; cutting at an arbitrary byte could split one.
    return table;
}

} // namespace learnkit
