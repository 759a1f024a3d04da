#pragma once

#include "learnkit/support/json_stream_writer.hpp"
#include "learnkit/support/record_changes.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Writes the stored form of a record whose fields are mostly long lists that grow (the records file),
// again and again, keeping the bytes of what did not change: each write encodes only the fields and
// elements the record's changes name as changed since the last write (or new), and moves the kept
// bytes into place within the one buffer (no second copy of a large file). The text is byte for byte
// that of encodeStream(value) as long as every change of the record was told to its RecordChanges.
namespace learnkit::json {

template <class T>
class IncrementalWriter {
public:
    // The stored form of `value`, whose changes since the last write `changes` tells. Throws
    // std::domain_error for a non-finite number, like the writer; the next write after a throw starts afresh.
    const std::string& write(const T& value, const RecordChanges& changes)
    {
        try {
            update(value, changes);
            seen_ = changes.mark();
#ifndef NDEBUG
            // Builds with checks catch a change that was not told, which would write stale bytes.
            std::string whole;
            encodeStream(value, whole);
            if (whole != text_) throw std::logic_error("a change of the records was not told to their changes");
#endif
        } catch (...) {
            clear();
            throw;
        }
        return text_;
    }

    const std::string& text() const { return text_; }
    // Hands the text over (to be written elsewhere) without a copy; give it back before the next
    // write, or that write starts afresh.
    std::string lend() { return std::move(text_); }
    void giveBack(std::string text) { text_ = std::move(text); }
    // The value last written now lives in a record whose changes are `changes` (it was moved there).
    void adopt(const RecordChanges& changes) { seen_ = changes.mark(); }
    // List elements and other fields encoded by the last write (the rest kept their bytes).
    std::size_t encodedLastTime() const { return encoded_; }
    // Room for a text of about `bytes`, taken before a first write that would otherwise grow its
    // text by copying it again and again.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    void clear()
    {
        text_.clear();
        parts_.clear();
    }

private:
    // One field of the record: where its value stands in the text, and what it held.
    struct Part {
        bool list = false;
        bool present = false;
        std::size_t start = 0; // where the field begins, its comma included
        std::size_t begin = 0; // its value's bytes: [begin, end)
        std::size_t end = 0;
        std::size_t count = 0;                         // lists: elements
        const RecordChanges::Field* changes = nullptr; // this write's: none told since the record was made
        std::vector<std::size_t> ends;                 // lists: where each element ends, counted from begin + 1
    };

    template <class F>
    static constexpr bool isList = requires(const F& f)
    {
        typename F::value_type;
        f.begin();
        f.size();
        requires std::is_same_v<F, std::vector<typename F::value_type>>;
    };
    template <class F>
    static constexpr bool isOptional = requires(const F& f)
    {
        f.has_value();
    };

    // Every field: whether it is written, its length and its changes.
    struct Survey {
        std::vector<Part>& parts;
        const RecordChanges& changes;

        template <class F>
        void operator()(std::string_view name, const F& field)
        {
            Part p;
            p.list = isList<F>;
            if constexpr (isOptional<F>)
                p.present = field.has_value();
            else
                p.present = true;
            if constexpr (isList<F>) p.count = field.size();
            p.changes = changes.field(name);
            parts.push_back(std::move(p));
        }
        template <class F>
        void operator()(std::string_view name, const F& field, OrDefault)
        {
            (*this)(name, field);
        }
    };

    bool changedSince(const Part& p) const { return p.changes && p.changes->latest > seen_.stamp; }
    // Element `j` of list `p` changed or is new since the last write (`before`).
    bool changedElement(const Part& before, const Part& p, std::size_t j) const
    {
        return j >= before.count || (p.changes && p.changes->of(j) > seen_.stamp);
    }
    // Elements of list `i` whose bytes can stay, and whether the whole field stays as it is.
    std::size_t kept(std::size_t i, const std::vector<Part>& now) const
    {
        const auto& before = parts_[i];
        if (before.present != now[i].present || !before.present) return 0;
        const auto n = std::min(before.count, now[i].count);
        if (!changedSince(now[i])) return n;
        std::size_t k = 0;
        while (k < n && !changedElement(before, now[i], k)) ++k;
        return k;
    }
    bool unchanged(std::size_t i, const std::vector<Part>& now) const
    {
        const auto& before = parts_[i];
        if (before.present != now[i].present) return false;
        return !before.present || (before.count == now[i].count && !changedSince(now[i]));
    }

    // Bytes of the new text from the cut on: runs of the old text (moved in place) and fresh bytes.
    struct Piece {
        bool fresh = false;
        std::size_t from = 0; // in the old text, or in fresh_
        std::size_t length = 0;
    };

    // Lays out the fields from `first` on. On a first write the fresh bytes are the text itself.
    struct Emit {
        IncrementalWriter& w;
        std::vector<Part>& now;
        std::vector<Part>& before; // empty on a first write; its offsets move over to `now`
        std::string& out;          // where fresh bytes go
        std::size_t first;
        std::size_t pos; // where the next byte stands in the new text
        std::vector<Piece> pieces;
        std::size_t index = 0;
        bool wroteField = false;

        void old(std::size_t from, std::size_t length)
        {
            if (!length) return;
            pieces.push_back({false, from, length});
            pos += length;
        }
        // Counts the bytes appended to `out` since `mark` as the next bytes of the new text.
        void fresh(std::size_t mark)
        {
            const auto length = out.size() - mark;
            if (!length) return;
            if (!pieces.empty() && pieces.back().fresh && pieces.back().from + pieces.back().length == mark)
                pieces.back().length += length;
            else
                pieces.push_back({true, mark, length});
            pos += length;
        }

        template <class F>
        void operator()(std::string_view name, const F& field)
        {
            const auto i = index++;
            auto& p = now[i];
            if (i < first) {
                p.start = before[i].start;
                p.begin = before[i].begin;
                p.end = before[i].end;
                p.ends = std::move(before[i].ends);
                wroteField = wroteField || p.present;
                return;
            }
            const bool continuing = i == first && !before.empty() && p.list && before[i].present && p.present;
            if (continuing) {
                p.start = before[i].start;
                p.begin = before[i].begin;
            } else {
                p.start = pos;
                if (!p.present) return;
                const auto mark = out.size();
                if (wroteField) out.push_back(',');
                stream::Output(out).fieldKey(name);
                fresh(mark);
                p.begin = pos;
            }
            wroteField = true;
            const Part* was = before.empty() || !before[i].present ? nullptr : &before[i];
            if (was && i > first && w.unchanged(i, now)) {
                old(was->begin, was->end - was->begin);
                p.ends = std::move(before[i].ends);
                p.end = pos;
                return;
            }
            stream::Output o(out);
            if constexpr (isList<F>) {
                std::size_t k = 0;
                if (was) {
                    k = w.kept(i, now);
                    if (!continuing) {
                        const auto mark = out.size();
                        out.push_back('[');
                        fresh(mark);
                        if (k) old(was->begin + 1, was->ends[k - 1]);
                    }
                    p.ends = before[i].ends;
                    p.ends.resize(k);
                } else {
                    const auto mark = out.size();
                    out.push_back('[');
                    fresh(mark);
                }
                for (std::size_t j = k; j < field.size(); ++j) {
                    if (was && j > 0 && !w.changedElement(*was, p, j)) {
                        // An unchanged element after a changed one (an old answer regraded): its
                        // bytes, with the comma before them, stay.
                        old(was->begin + 1 + was->ends[j - 1], was->ends[j] - was->ends[j - 1]);
                    } else {
                        const auto mark = out.size();
                        if (j) out.push_back(',');
                        stream::write(o, field[j]);
                        fresh(mark);
                        ++w.encoded_;
                    }
                    p.ends.push_back(pos - (p.begin + 1));
                }
                const auto mark = out.size();
                out.push_back(']');
                fresh(mark);
            } else {
                const auto mark = out.size();
                stream::write(o, field);
                fresh(mark);
                ++w.encoded_;
            }
            p.end = pos;
        }
        template <class F>
        void operator()(std::string_view name, const F& field, OrDefault)
        {
            (*this)(name, field);
        }
    };

    void update(const T& value, const RecordChanges& changes)
    {
        std::vector<Part> now;
        Survey survey{now, changes};
        fields(survey, const_cast<T&>(value)); // only read
        encoded_ = 0;

        if (parts_.size() != now.size() || text_.empty() || seen_.identity != changes.mark().identity) {
            // A first write: straight into the text.
            parts_.clear();
            text_.assign(1, '{');
            Emit emit{*this, now, parts_, text_, 0, 1, {}};
            fields(emit, const_cast<T&>(value));
            text_.push_back('}');
            parts_ = std::move(now);
            return;
        }

        std::size_t first = 0;
        while (first < now.size() && unchanged(first, now)) ++first;
        if (first == now.size()) return;
        const auto& changed = parts_[first];
        const auto k = kept(first, now);
        const std::size_t cut = changed.list && changed.present && now[first].present
                                    ? changed.begin + 1 + (k ? changed.ends[k - 1] : 0)
                                    : changed.start;

        fresh_.clear();
        Emit emit{*this, now, parts_, fresh_, first, cut, {}};
        fields(emit, const_cast<T&>(value));
        fresh_.push_back('}');
        emit.fresh(fresh_.size() - 1);
        assemble(cut, emit.pieces, emit.pos);
        parts_ = std::move(now);
        if (fresh_.capacity() > (std::size_t{64} << 20)) std::string().swap(fresh_);
    }

    // Puts the pieces in place after `cut`: runs of old text move within the buffer (left-moving
    // ones first, in order, then right-moving ones from the last), then the fresh bytes fill the gaps.
    void assemble(std::size_t cut, const std::vector<Piece>& pieces, std::size_t size)
    {
        if (size > text_.capacity()) text_.reserve(size + size / 8); // room to grow for many saves
        if (size > text_.size()) text_.resize(size);
        char* data = text_.data();
        std::vector<std::size_t> at;
        at.reserve(pieces.size());
        for (std::size_t dest = cut; const auto& piece : pieces) {
            at.push_back(dest);
            dest += piece.length;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!pieces[i].fresh && at[i] < pieces[i].from) std::memmove(data + at[i], data + pieces[i].from, pieces[i].length);
        for (std::size_t i = pieces.size(); i-- > 0;)
            if (!pieces[i].fresh && at[i] > pieces[i].from) std::memmove(data + at[i], data + pieces[i].from, pieces[i].length);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].fresh) std::memcpy(data + at[i], fresh_.data() + pieces[i].from, pieces[i].length);
        text_.resize(size);
    }

    std::string text_;
    std::string fresh_; // bytes encoded by the last write, before they take their place
    std::vector<Part> parts_;
    RecordChanges::Mark seen_; // of the record the text is of
    std::size_t encoded_ = 0;
};

} // namespace learnkit::json
