#include "learnkit/support/boxed.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/json_stream_writer.hpp"
#include "learnkit/support/shared.hpp"
#include "support/json_tree_fixture.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace learnkit {
namespace {

using testsupport::Leaf;

// The same fields held in std::optional and in a box on the heap. Their texts must never differ.
struct Inline {
    std::optional<Leaf> leaf;
    std::optional<std::string> note;
    std::optional<std::vector<Leaf>> more;
    bool operator==(const Inline&) const = default;
};

template <template <class> class Box>
struct Boxes {
    Box<Leaf> leaf;
    Box<std::string> note;
    Box<std::vector<Leaf>> more;
    bool operator==(const Boxes&) const = default;
};

template <class V, class R>
void sharedFields(V& v, R& r)
{
    v("leaf", r.leaf);
    v("note", r.note);
    v("more", r.more);
}

template <class V>
void fields(V& v, Inline& r)
{
    sharedFields(v, r);
}

template <class V, template <class> class Box>
void fields(V& v, Boxes<Box>& r)
{
    sharedFields(v, r);
}

TEST(BoxedTest, AnAbsentValueCostsOnePointer)
{
    static_assert(sizeof(Boxed<std::array<char, 4096>>) == sizeof(void*));
    const Boxed<Leaf> none;
    EXPECT_FALSE(none.has_value());
    EXPECT_FALSE(none);
    EXPECT_THROW((void)none.value(), std::bad_optional_access);
    EXPECT_EQ(none.value_or(Leaf{"fallback", 2}).name, "fallback");
}

TEST(BoxedTest, CopiesOwnTheirValueAndCompareByValue)
{
    Boxed<Leaf> original = Leaf{"a", 1};
    auto copy = original;
    copy->name = "b";
    EXPECT_EQ(original->name, "a");
    EXPECT_NE(copy, original);
    copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_NE(&*copy, &*original);

    const Boxed<Leaf> none;
    const struct {
        const Boxed<Leaf>& a;
        const Boxed<Leaf>& b;
        bool equal;
    } cases[]{{none, none, true}, {none, original, false}, {original, none, false}, {original, copy, true}};
    for (const auto& c : cases) EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_TRUE(none == std::nullopt);
    EXPECT_TRUE(original == (Leaf{"a", 1}));
    EXPECT_FALSE(none == (Leaf{"a", 1}));

    auto moved = std::move(copy);
    EXPECT_EQ(moved->name, "a");
}

TEST(BoxedTest, IsSetAndClearedLikeAnOptional)
{
    Boxed<std::string> note;
    note = "first";
    EXPECT_EQ(*note, "first");
    note.emplace(3, 'x');
    EXPECT_EQ(*note, "xxx");
    note = std::nullopt;
    EXPECT_FALSE(note);
    note = std::optional<std::string>("from an optional");
    EXPECT_EQ(note.value(), "from an optional");
    note = {};
    EXPECT_FALSE(note);
    note = std::string("again");
    note.reset();
    EXPECT_EQ(note.value_or("none"), "none");
}

template <class B>
class BoxCodecTest : public testing::Test {
};
using BoxTypes = testing::Types<Boxes<Boxed>, Boxes<Shared>>;
TYPED_TEST_SUITE(BoxCodecTest, BoxTypes);

// Boxed and shared fields are written and read exactly as the same fields held in std::optional.
TYPED_TEST(BoxCodecTest, TheCodecsTreatItAsAnOptional)
{
    using Boxes = TypeParam;
    Inline full{Leaf{"l", 0.5}, "n", std::vector<Leaf>{{"m", std::nullopt}}};
    const std::array values{Inline{}, Inline{Leaf{"only", std::nullopt}, std::nullopt, std::nullopt}, full};
    for (const auto& value : values) {
        const Boxes boxes{value.leaf, value.note, value.more};
        for (const auto form : {json::Form::stored, json::Form::exported, json::Form::canonical, json::Form::fingerprint})
            EXPECT_EQ(json::encode(boxes, form), json::encode(value, form));
        std::string streamed;
        json::encodeStream(boxes, streamed);
        const auto text = json::encode(value);
        EXPECT_EQ(streamed, text);
        EXPECT_EQ(json::decode<Boxes>(text), boxes) << text;
        EXPECT_EQ(json::decodeStream<Boxes>(text), boxes) << text;
    }
    const auto nulls = R"({"leaf":null,"note":null,"more":null})";
    EXPECT_EQ(json::decode<Boxes>(nulls), Boxes{});
    EXPECT_EQ(json::decodeStream<Boxes>(nulls), Boxes{});
    EXPECT_THROW(json::decode<Boxes>(R"({"leaf":{"weight":1}})"), json::Error);
    EXPECT_THROW(json::decodeStream<Boxes>(R"({"note":1})"), json::Error);
}

} // namespace
} // namespace learnkit
