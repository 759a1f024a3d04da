#include "learnkit/support/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace learnkit {
namespace {

enum class Colour { red, deepBlue };

struct Inner {
    std::string name;
    std::optional<double> weight;
    bool operator==(const Inner&) const = default;
};

template <class V>
void fields(V& v, Inner& r)
{
    v("name", r.name);
    v("weight", r.weight);
}

struct Sample {
    std::string title;
    std::int64_t count = 0;
    double score = 0;
    bool done = false;
    Colour colour = Colour::red;
    std::vector<Inner> items;
    std::optional<std::string> note;
    Date when;
    Uuid id;
    json::Bytes blob;
    std::map<std::string, std::int64_t> perCourse;
    std::vector<std::string> laterAdded;
    bool operator==(const Sample&) const = default;
};

template <class V>
void fields(V& v, Sample& r)
{
    v("title", r.title);
    v("count", r.count);
    v("score", r.score);
    v("done", r.done);
    v("colour", r.colour);
    v("items", r.items);
    v("note", r.note);
    v("when", r.when);
    v("id", r.id);
    v("blob", r.blob);
    v("perCourse", r.perCourse);
    v("laterAdded", r.laterAdded, json::orDefault);
}

} // namespace
} // namespace learnkit

template <>
struct learnkit::json::EnumNames<learnkit::Colour> {
    static constexpr std::array values{std::pair{learnkit::Colour::red, std::string_view("red")},
                                       std::pair{learnkit::Colour::deepBlue, std::string_view("deepBlue")}};
};

namespace learnkit {
namespace {

Sample sample()
{
    Sample s;
    s.title = "a/b \"q\" 数学";
    s.count = 3;
    s.score = 2.5;
    s.done = true;
    s.colour = Colour::deepBlue;
    s.items = {{"x", 1.25}, {"y", std::nullopt}};
    s.when = Date(787654321.123456789);
    s.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    s.blob.data = {0, 1, 2, 255};
    s.perCourse = {{"0580", 2}, {"0452", 1}};
    return s;
}

TEST(JsonCodec, StoredFormKeepsDeclarationOrderAndOmitsAbsentOptionals)
{
    const auto text = json::encode(sample());
    EXPECT_LT(text.find("\"title\""), text.find("\"count\""));
    EXPECT_LT(text.find("\"perCourse\""), text.find("\"laterAdded\""));
    EXPECT_EQ(text.find("\"note\""), std::string::npos);
    EXPECT_NE(text.find(R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")"), std::string::npos);
    EXPECT_NE(text.find(R"("blob":"AAEC/w==")"), std::string::npos);
    EXPECT_NE(text.find(R"({"name":"y"})"), std::string::npos);
}

TEST(JsonCodec, RoundTripsEveryValueExactly)
{
    const auto original = sample();
    const auto back = json::decode<Sample>(json::encode(original));
    EXPECT_EQ(back, original);
    EXPECT_EQ(back.when.secondsSinceReferenceDate(), 787654321.123456789);
}

TEST(JsonCodec, ExportAndCanonicalFormsSortKeys)
{
    Inner inner{"a/b", 2.0};
    EXPECT_EQ(json::encode(inner, json::Form::canonical), R"({"name":"a\/b","weight":2})");
    EXPECT_EQ(json::encode(inner, json::Form::exported), "{\n  \"name\": \"a/b\",\n  \"weight\": 2\n}");

    const auto exported = json::encode(sample(), json::Form::exported);
    EXPECT_LT(exported.find("\"blob\""), exported.find("\"colour\""));
    EXPECT_EQ(json::decode<Sample>(exported), sample());
    const auto canonical = json::encode(sample(), json::Form::canonical);
    EXPECT_EQ(canonical.find('\n'), std::string::npos);
    EXPECT_EQ(json::decode<Sample>(canonical), sample());
}

TEST(JsonCodec, NonFiniteNumbersAreRefusedOnWrite)
{
    for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        Inner inner{"x", bad};
        for (auto form : {json::Form::stored, json::Form::exported, json::Form::canonical})
            EXPECT_THROW(json::encode(inner, form), std::domain_error);
    }
}

TEST(JsonCodec, FingerprintsNeverFailAndKeepNonFiniteValuesApart)
{
    const std::vector<Inner> items{{"a/b", std::numeric_limits<double>::infinity()},
                                   {"c", -std::numeric_limits<double>::infinity()},
                                   {"d", std::nan("")},
                                   {"e", 1.5}};
    EXPECT_EQ(
        json::encode(items, json::Form::fingerprint),
        R"([{"name":"a\/b","weight":"Infinity"},{"name":"c","weight":"-Infinity"},{"name":"d","weight":"NaN"},{"name":"e","weight":1.5}])");
    const Inner* pointed = &items.back();
    EXPECT_EQ(json::encode(pointed, json::Form::fingerprint), json::encode(items.back(), json::Form::canonical));
}

TEST(JsonCodec, MissingNullOrMistypedValuesFailTheWholeRead)
{
    const std::string valid = json::encode(sample());
    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        {"required key missing", R"("count":3,)", ""},
        {"required key null", R"("count":3)", R"("count":null)"},
        {"integer from fraction", R"("count":3)", R"("count":2.5)"},
        {"string from number", R"("title":"a/b \"q\" 数学")", R"("title":5)"},
        {"Boolean from number", R"("done":true)", R"("done":1)"},
        {"enumeration in other case", R"("colour":"deepBlue")", R"("colour":"DeepBlue")"},
        {"malformed UUID", R"("id":"E621E1F8)", R"("id":"X621E1F8)"},
        {"malformed base64", R"("blob":"AAEC/w==")", R"("blob":"AAEC/w=")"},
        {"nested record broken", R"({"name":"y"})", R"({"weight":1})"},
        {"number out of range", R"("score":2.5)", R"("score":1e999)"},
    };
    for (const auto& c : cases) {
        auto text = valid;
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        EXPECT_THROW(json::decode<Sample>(text), json::Error) << c.what;
    }
}

TEST(JsonCodec, LenientWhereRecordsAllowIt)
{
    auto text = json::encode(sample());
    // unknown keys ignored, optional null absent, a later-added list missing reads empty, doubles from integers
    text.replace(text.find(R"("score":2.5)"), 11, R"("score":2,"unknown":{"deep":[1]},"note":null)");
    text.replace(text.find(R"(,"laterAdded":[])"), 16, "");
    const auto back = json::decode<Sample>(text);
    EXPECT_EQ(back.score, 2.0);
    EXPECT_FALSE(back.note);
    EXPECT_TRUE(back.laterAdded.empty());
    EXPECT_EQ(json::decode<Sample>(json::encode(sample())).count, 3);
}

TEST(JsonCodec, MalformedTextIsRefusedWithAPlaceNotAValue)
{
    for (const char* text : {"{\"title\":\"secret\"} trailing", "{\"title\":\"\xff\"}", "[1,2", ""})
        EXPECT_THROW(json::parse(text), json::Error) << text;
    try {
        json::decode<std::vector<Inner>>(R"([{"name":"a"},{"name":7}])");
        FAIL();
    } catch (const json::Error& e) {
        EXPECT_STREQ(e.what(), "[1].name: expected a string");
    }
}

TEST(JsonCodec, RepeatedKeysAreRefusedAtAnyDepth)
{
    for (const char* text : {R"({"a":1,"a":1})", R"([{"b":{"c":1,"d":2,"c":3}}])", R"({"a":{"x":1},"b":{"x":1},"a":2})"})
        EXPECT_THROW(json::parse(text), json::Error) << text;
    EXPECT_NO_THROW(json::parse(R"({"a":{"a":{"a":1}},"b":[{"a":1},{"a":2}]})")); // the same key in other objects
    try {
        json::parse(R"({"students":[{"name":"secret"}],"students":[]})");
        FAIL();
    } catch (const json::Error& e) {
        EXPECT_STREQ(e.what(), "repeated key");
    }
}

TEST(JsonCodec, EscapesControlCharactersAndRepairsBrokenUtf8)
{
    EXPECT_EQ(json::encode(std::string("a\n\t\x01\"\\")), R"("a\n\t\u0001\"\\")");
    const auto repaired = json::encode(std::string("ok\xff"));
    EXPECT_EQ(repaired, "\"ok\xEF\xBF\xBD\"");
    EXPECT_NO_THROW(json::parse(repaired));
}

TEST(JsonCodec, RawValuesRoundTripUnchanged)
{
    const auto value = json::decode<json::Value>(R"({"b":[1,2.5,"x/y",null,true],"a":{"z":1}})");
    EXPECT_EQ(json::encode(value), R"({"a":{"z":1},"b":[1,2.5,"x/y",null,true]})");
    EXPECT_EQ(json::decode<json::Value>(json::encode(value)), value);
}

} // namespace
} // namespace learnkit
