// Strict JSON text to a tree: the library's event parser, with a tree builder of our own that refuses
// a repeated key as it inserts it. The library's own tree builders either keep the last of repeated
// keys without a word or, with a callback, rescan the enclosing array after every object it closes.
#include "learnkit/support/json.hpp"

#include <utility>
#include <vector>

namespace learnkit::json {

namespace {

class TreeBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(nlohmann::json& root) : root_(root) {}

    bool null() override { return place(nullptr); }
    bool boolean(bool value) override { return place(value); }
    bool number_integer(number_integer_t value) override { return place(value); }
    bool number_unsigned(number_unsigned_t value) override { return place(value); }
    bool number_float(number_float_t value, const string_t&) override { return place(value); }
    bool string(string_t& value) override { return place(std::move(value)); }
    bool binary(binary_t& value) override { return place(std::move(value)); }

    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Inserting the key is the check: the object's own map tells whether it held the key already.
    bool key(string_t& name) override
    {
        auto& members = open_.back()->get_ref<nlohmann::json::object_t&>();
        const auto [member, inserted] = members.try_emplace(std::move(name));
        if (!inserted) throw Error("repeated key");
        member_ = &member->second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Only the position: the library's own text quotes input, which may be secret.
        if (const auto* syntax = dynamic_cast<const nlohmann::json::parse_error*>(&error))
            throw Error("malformed JSON at byte " + std::to_string(syntax->byte));
        throw Error("malformed JSON");
    }

private:
    template <class V>
    nlohmann::json* put(V&& value)
    {
        if (open_.empty()) {
            root_ = nlohmann::json(std::forward<V>(value));
            return &root_;
        }
        auto& parent = *open_.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<nlohmann::json::array_t&>();
            elements.emplace_back(std::forward<V>(value));
            return &elements.back();
        }
        *member_ = nlohmann::json(std::forward<V>(value));
        return member_;
    }
    template <class V>
    bool place(V&& value)
    {
        put(std::forward<V>(value));
        return true;
    }
    bool open(nlohmann::json empty)
    {
        open_.push_back(put(std::move(empty)));
        return true;
    }
    bool close()
    {
        open_.pop_back();
        return true;
    }

    nlohmann::json& root_;
    std::vector<nlohmann::json*> open_; // the arrays and objects being filled, innermost last
    nlohmann::json* member_ = nullptr;  // where the value of the last key goes
};

} // namespace

nlohmann::json parse(std::string_view text)
{
    nlohmann::json root;
    TreeBuilder builder(root);
    try {
        nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception&) {
        throw Error("malformed JSON");
    }
    return root;
}

} // namespace learnkit::json
