#pragma once

#include "learnkit/support/json_layout.hpp"
#include "learnkit/support/json_stream_writer.hpp"
#include "learnkit/support/record_changes.hpp"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Writes the stored form of a record whose fields are mostly long lists that grow (the records file),
// again and again, without keeping its text: each write is planned as runs of the text last written
// (copied from where that text lies, a file) and fresh bytes, encoding only the fields and elements
// the record's changes name as changed since the last write (or new). The text is byte for byte that
// of encodeStream(value) as long as every change of the record was told to its RecordChanges and the
// text last written was one too; a text read from elsewhere keeps its own bytes for what is unchanged.
namespace learnkit::json {

// A new text: runs of the text last written and fresh bytes, in order.
struct Splice {
    struct Piece {
        bool fresh = false;
        std::size_t from = 0; // in the old text, or in `fresh`
        std::size_t length = 0;
    };
    std::vector<Piece> pieces;
    std::string fresh;
    std::size_t size = 0;

    bool keepsOld() const
    {
        for (const auto& piece : pieces)
            if (!piece.fresh) return true;
        return false;
    }
    // Gives each piece in order: runs of the old text to `copy(from, length)`, fresh bytes to `write(bytes)`.
    template <class Copy, class Write>
    void emit(Copy&& copy, Write&& write) const
    {
        for (const auto& piece : pieces) {
            if (piece.fresh)
                write(std::string_view(fresh).substr(piece.from, piece.length));
            else
                copy(piece.from, piece.length);
        }
    }
    std::string assemble(std::string_view old) const
    {
        std::string text;
        text.reserve(size);
        emit([&](std::size_t from, std::size_t length) { text.append(old.substr(from, length)); },
             [&](std::string_view bytes) { text.append(bytes); });
        return text;
    }
};

template <class T>
class IncrementalWriter {
public:
    // The stored form of `value`, whose changes since the last write `changes` tells, planned against
    // the text last written; that text stays the last one until written() says this one took its
    // place. Throws std::domain_error for a non-finite number, like the writer; the next plan is then whole.
    Splice plan(const T& value, const RecordChanges& changes)
    {
        try {
            auto splice = update(value, changes);
#ifndef NDEBUG
            // Builds with checks catch a change that was not told, which would write stale bytes.
            pendingShadow_.reset();
            if (!splice.keepsOld() || shadow_) {
                auto text = splice.keepsOld() ? splice.assemble(*shadow_) : splice.fresh;
                std::string whole;
                encodeStream(value, whole);
                if (whole != text) throw std::logic_error("a change of the records was not told to their changes");
                pendingShadow_ = std::move(text);
            }
#endif
            return splice;
        } catch (...) {
            clear();
            throw;
        }
    }
    // The text last planned is now where the last one was.
    void written()
    {
        if (!pending_) return;
        parts_ = std::move(pending_->parts);
        size_ = pending_->size;
        seen_ = pending_->seen;
        pending_.reset();
#ifndef NDEBUG
        shadow_ = std::move(pendingShadow_);
        pendingShadow_.reset();
#endif
    }
    // It was not written: the text last written stays.
    void notWritten() { pending_.reset(); }

    // The text last written is laid out as `layout` and holds the record as it was at `mark` (a text
    // just read); the next plan keeps its bytes for what has not changed since. `text`, when given,
    // is checked against later plans in builds with checks, if it is what encodeStream() gives.
    void seed(const Layout& layout, RecordChanges::Mark mark, [[maybe_unused]] std::string_view text = {},
              [[maybe_unused]] const T* value = nullptr)
    {
        clear();
        if (layout.fields.empty()) return;
        for (const auto& place : layout.fields) parts_.push_back(Part{place, nullptr});
        size_ = layout.size;
        seen_ = mark;
#ifndef NDEBUG
        if (value) {
            std::string whole;
            encodeStream(*value, whole);
            if (whole == text) shadow_ = std::move(whole);
        }
#endif
    }
    // A text was written that the next plan can keep bytes of.
    bool knowsText() const { return !parts_.empty(); }
    // List elements and other fields encoded by the last plan (the rest kept their bytes).
    std::size_t encodedLastTime() const { return encoded_; }
    void clear()
    {
        parts_.clear();
        size_ = 0;
        pending_.reset();
#ifndef NDEBUG
        shadow_.reset();
        pendingShadow_.reset();
#endif
    }

private:
    // One field of the record: where its value stands in the text, and what it held.
    struct Part : FieldPlace {
        const RecordChanges::Field* changes = nullptr; // this write's: none told since the record was made
    };
    struct Pending {
        std::vector<Part> parts;
        std::size_t size = 0;
        RecordChanges::Mark seen;
    };

    template <class F>
    static constexpr bool isList = isListField<F>;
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
        return now[i].changes->firstChanged(seen_.stamp, n); // changed since: it has stamps
    }
    bool unchanged(std::size_t i, const std::vector<Part>& now) const
    {
        const auto& before = parts_[i];
        if (before.present != now[i].present) return false;
        return !before.present || (before.count == now[i].count && !changedSince(now[i]));
    }

    using Piece = Splice::Piece;

    // Lays out the fields from `first` on. On a first write the fresh bytes are the text itself.
    struct Emit {
        IncrementalWriter& w;
        std::vector<Part>& now;
        const std::vector<Part>& before; // empty on a first write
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
                p.ends = before[i].ends;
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
                p.ends = before[i].ends;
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

    Splice update(const T& value, const RecordChanges& changes)
    {
        std::vector<Part> now;
        Survey survey{now, changes};
        fields(survey, const_cast<T&>(value)); // only read
        encoded_ = 0;
        Splice splice;

        if (parts_.size() != now.size() || seen_.identity != changes.mark().identity) {
            // A first write: every byte fresh.
            const std::vector<Part> none;
            splice.fresh.assign(1, '{');
            Emit emit{*this, now, none, splice.fresh, 0, 1, {}};
            fields(emit, const_cast<T&>(value));
            splice.fresh.push_back('}');
            splice.size = splice.fresh.size();
            splice.pieces.push_back({true, 0, splice.size});
            pending_ = Pending{std::move(now), splice.size, changes.mark()};
            return splice;
        }

        std::size_t first = 0;
        while (first < now.size() && unchanged(first, now)) ++first;
        if (first == now.size()) {
            splice.size = size_;
            splice.pieces.push_back({false, 0, size_});
            for (std::size_t i = 0; i < now.size(); ++i) static_cast<FieldPlace&>(now[i]) = parts_[i];
            pending_ = Pending{std::move(now), size_, changes.mark()};
            return splice;
        }
        const auto& changed = parts_[first];
        const auto k = kept(first, now);
        const std::size_t cut = changed.list && changed.present && now[first].present
                                    ? changed.begin + 1 + (k ? changed.ends[k - 1] : 0)
                                    : changed.start;

        Emit emit{*this, now, parts_, splice.fresh, first, cut, {}};
        fields(emit, const_cast<T&>(value));
        splice.fresh.push_back('}');
        emit.fresh(splice.fresh.size() - 1);
        if (cut) splice.pieces.push_back({false, 0, cut});
        splice.pieces.insert(splice.pieces.end(), emit.pieces.begin(), emit.pieces.end());
        splice.size = emit.pos;
        pending_ = Pending{std::move(now), splice.size, changes.mark()};
        return splice;
    }

    std::vector<Part> parts_; // of the text last written; none: not known
    std::size_t size_ = 0;
    RecordChanges::Mark seen_; // of the record the text is of
    std::optional<Pending> pending_;
    std::size_t encoded_ = 0;
#ifndef NDEBUG
    std::optional<std::string> shadow_; // the text last written, when it is what encodeStream() gives
    std::optional<std::string> pendingShadow_;
#endif
};

} // namespace learnkit::json
