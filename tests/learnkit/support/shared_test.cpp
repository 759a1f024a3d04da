/*
 * Exercises Shared, a holder whose copies point at one object until edit() is called on one of
 * them. The tests compare addresses as well as contents, since equal contents alone would not show
 * whether an object is shared. Parts of a larger value follow the same rule, and the stream reader
 * is checked to hand out one object for equal values of a type marked with keptOnceWhenRead.
 */
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/shared.hpp"
#include "support/json_tree_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace learnkit {
namespace {

using testsupport::Leaf;

struct Pair {
    Leaf first;
    Leaf second;
    bool operator==(const Pair&) const = default;
};

TEST(SharedTest, CopiesShareOneValueUntilOneIsEdited)
{
    Shared<Leaf> original = Leaf{"a", 1};
    auto copy = original;
    EXPECT_EQ(&*copy, &*original);

    // Two holders exist here, so edit() must give copy an object of its own before the name
    // changes.
    copy.edit().name = "b";
    EXPECT_EQ(original->name, "a");
    EXPECT_EQ(copy->name, "b");
    EXPECT_NE(&*copy, &*original);

    // The only holder edits in place.
    const auto* before = &*copy;
    copy.edit().name = "c";
    EXPECT_EQ(&*copy, before);

    copy = original;
    original.reset();
    EXPECT_EQ(copy->name, "a");
    EXPECT_FALSE(original);
    EXPECT_TRUE(original == std::nullopt);
    EXPECT_TRUE(copy == (Leaf{"a", 1}));
    EXPECT_EQ(copy, Shared<Leaf>(Leaf{"a", 1}));
    EXPECT_EQ(original.value_or(Leaf{"none", 0}).name, "none");
    EXPECT_THROW((void)original.value(), std::bad_optional_access);
}

TEST(SharedTest, APartKeepsItsWholeAliveAndIsNotChangedByIt)
{
    Shared<Pair> whole = Pair{{"x", 1}, {"y", 2}};
    auto second = whole.part(&Pair::second);
    EXPECT_EQ(&*second, &whole->second);

    // second still holds the old pair, so this edit moves whole to a new one and leaves "y" in
    // place for second.
    whole.edit().second.name = "changed";
    EXPECT_EQ(second->name, "y");
    EXPECT_EQ(whole->second.name, "changed");

    // Taken from the edited pair; once whole is emptied, first is what keeps that pair alive.
    auto first = whole.part(&Pair::first);
    whole = std::nullopt;
    EXPECT_EQ(first->name, "x");
    first.edit().name = "edited alone"; // the last holder of the old whole
    EXPECT_EQ(first->name, "edited alone");
    EXPECT_FALSE(Shared<Pair>().part(&Pair::first));
}

struct Note {
    std::string text;
    bool operator==(const Note&) const = default;
};

template <class V>
void fields(V& v, Note& n)
{
    v("text", n.text);
}

struct Holder {
    Shared<Note> kept;   // a type kept once when read
    Shared<Leaf> unkept; // a type read anew each time
    bool operator==(const Holder&) const = default;
};

template <class V>
void fields(V& v, Holder& h)
{
    v("kept", h.kept);
    v("unkept", h.unkept);
}

} // namespace

// Stands outside the unnamed namespaces because a specialisation must be declared in a namespace
// that encloses the template's own. It also has to come before the first decode of Holder, which
// would otherwise use the general value.
template <>
inline constexpr bool json::keptOnceWhenRead<Note> = true;

namespace {

// Long enough to be read on several threads, where threads are to be had.
std::string holders(int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i) text += ',';
        // Indices 0, 3, 6 and so on share the text "same", while the others are unique, as in "own
        // 1". The test below repeats this i % 3 rule to know which records should share an object.
        const auto note = i % 3 == 0 ? std::string("same") : "own " + std::to_string(i);
        text += R"({"kept":{"text":")" + note + R"("},"unkept":{"name":"leaf","weight":1}})";
    }
    return text + "]";
}

TEST(SharedTest, TheStreamReaderKeepsEqualValuesOfMarkedTypesOnce)
{
    const auto text = holders(3000);
    const auto read = json::decodeStream<std::vector<Holder>>(text);
    EXPECT_EQ(read, json::decode<std::vector<Holder>>(text));
    for (std::size_t i = 0; i < read.size(); ++i) {
        const bool same = i % 3 == 0;
        EXPECT_EQ(&*read[i].kept == &*read[0].kept, same) << i;
        EXPECT_EQ(read[i].kept->text, same ? "same" : "own " + std::to_string(i));
        if (i > 0) {
            EXPECT_NE(&*read[i].unkept, &*read[0].unkept);
        }
    }
    // An edit after the read changes one record only.
    auto changed = read;
    // Records 0, 3 and 6 start with one shared note, so edit() must detach record 3 and leave the
    // other two on the old object.
    changed[3].kept.edit().text = "edited";
    EXPECT_EQ(changed[0].kept->text, "same");
    EXPECT_EQ(changed[6].kept->text, "same");
}

} // namespace
} // namespace learnkit
