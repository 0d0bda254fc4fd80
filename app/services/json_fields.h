#pragma once

#include "services/json_flat_reader.h"
#include "services/json_read.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

// A flat record read through the table of its fields: one table gives both
// its reader of a parsed value (fromJson) and the reader of the long lists,
// which fills the records straight from the parser's events without building
// the parsed value first.
namespace json {

template <typename T> struct Field
{
    const char *key;
    // A required text, an optional text, boolean or integer (JSON integers
    // only, or with `truncated` any number truncated towards zero).
    std::variant<QString T::*, std::optional<QString> T::*, std::optional<bool> T::*, std::optional<int> T::*>
        member;
    bool truncated = false;
};

// Reads every field in table order with the strict readers.
template <typename T> void readFields(const Json &j, T &out, const std::vector<Field<T>> &fields)
{
    for (const Field<T> &f : fields) {
        if (auto m = std::get_if<QString T::*>(&f.member))
            out.*(*m) = readString(j, f.key);
        else if (auto m = std::get_if<std::optional<QString> T::*>(&f.member))
            out.*(*m) = readOptString(j, f.key);
        else if (auto m = std::get_if<std::optional<bool> T::*>(&f.member))
            out.*(*m) = readOptBool(j, f.key);
        else if (auto m = std::get_if<std::optional<int> T::*>(&f.member))
            out.*(*m) = f.truncated ? readOptTruncatedInt(j, f.key) : readOptInt(j, f.key);
    }
}

// What both quick readers below do with the values they find: each is put in
// its field as readFields would read it, or refused (false) when readFields
// would refuse it. A key given twice counts by its last value, as the parsed
// value keeps it; a null unsets what came before.
template <typename T> class FieldWriter
{
public:
    explicit FieldWriter(const std::vector<Field<T>> &fields) : fields_(fields), last_(fields.size()) {}

    const std::vector<Field<T>> &fields() const { return fields_; }

    void begin(T &out)
    {
        out_ = &out;
        required_.assign(fields_.size(), 0);
    }
    // Every required text was given.
    bool complete() const
    {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (std::holds_alternative<QString T::*>(fields_[i].member) && !required_[i]) return false;
        return true;
    }

    void null(const Field<T> &f)
    {
        std::visit(
            [&](auto m) {
                if constexpr (std::is_same_v<decltype(m), QString T::*>)
                    required_[index(f)] = 0;
                else
                    out_->*m = std::nullopt;
            },
            f.member);
    }
    bool boolean(const Field<T> &f, bool value)
    {
        auto m = std::get_if<std::optional<bool> T::*>(&f.member);
        if (!m) return false;
        out_->*(*m) = value;
        return true;
    }
    bool integer(const Field<T> &f, qint64 value)
    {
        auto m = std::get_if<std::optional<int> T::*>(&f.member);
        if (!m || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return false;
        out_->*(*m) = int(value);
        return true;
    }
    // A text from its UTF-8 bytes.
    bool text(const Field<T> &f, std::string_view bytes)
    {
        const bool required = std::holds_alternative<QString T::*>(f.member);
        if (!required && !std::holds_alternative<std::optional<QString> T::*>(f.member)) return false;
        // Towns, roles, names come again and again: the text of the record
        // before is shared rather than made anew.
        Last &last = last_[index(f)];
        if (!last.valid || last.bytes != bytes) {
            last.bytes.assign(bytes);
            last.text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            last.valid = true;
        }
        if (required) {
            out_->*std::get<QString T::*>(f.member) = last.text;
            required_[index(f)] = 1;
        } else {
            out_->*std::get<std::optional<QString> T::*>(f.member) = last.text;
        }
        return true;
    }

private:
    struct Last
    {
        bool valid = false;
        std::string bytes;
        QString text;
    };

    size_t index(const Field<T> &f) const { return size_t(&f - fields_.data()); }

    const std::vector<Field<T>> &fields_;
    std::vector<Last> last_;
    std::vector<char> required_;
    T *out_ = nullptr;
};

// Fills one record from the text of one JSON object, as readFields reads
// the same object parsed; false for anything readFields would refuse, and
// for what it is unsure of (a nested value under a field's key): the caller
// then reads that text the common way.
template <typename T> class FieldsSax : public nlohmann::json_sax<Json>
{
public:
    explicit FieldsSax(const std::vector<Field<T>> &fields) : writer_(fields) {}

    bool read(QByteArrayView text, T &out)
    {
        writer_.begin(out);
        depth_ = 0;
        skipFrom_ = -1;
        field_ = nullptr;
        return Json::sax_parse(text.data(), text.data() + text.size(), this) && writer_.complete();
    }

    bool null() override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        writer_.null(*f);
        return true;
    }
    bool boolean(bool value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        return f ? writer_.boolean(*f, value) : depth_ == 1;
    }
    bool number_integer(number_integer_t value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        return f ? writer_.integer(*f, value) : depth_ == 1;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        // Past any int, and past what a qint64 holds.
        return value <= number_unsigned_t(std::numeric_limits<int>::max()) &&
               writer_.integer(*f, qint64(value));
    }
    bool number_float(number_float_t value, const string_t &) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        if (!f->truncated) return false;
        const double d = std::trunc(value);
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        return writer_.integer(*f, qint64(d));
    }
    bool string(string_t &value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        return f ? writer_.text(*f, value) : depth_ == 1;
    }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return depth_ == 0 ? false : open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t &name) override
    {
        if (skipping()) return true;
        field_ = nullptr;
        for (const Field<T> &f : writer_.fields())
            if (name == f.key) {
                field_ = &f;
                break;
            }
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    bool skipping() const { return skipFrom_ >= 0; }
    // The field the value just read is for, if the record has one.
    const Field<T> *take()
    {
        const Field<T> *f = depth_ == 1 ? field_ : nullptr;
        field_ = nullptr;
        return f;
    }
    bool open()
    {
        if (skipping()) {
            ++depth_;
            return true;
        }
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        // A nested value: under a field's key the common reader says why it
        // is refused; under any other key it is passed over.
        if (take()) return false;
        skipFrom_ = depth_;
        ++depth_;
        return true;
    }
    bool close()
    {
        --depth_;
        if (skipFrom_ == depth_) skipFrom_ = -1;
        return true;
    }

    FieldWriter<T> writer_;
    int depth_ = 0;
    int skipFrom_ = -1;
    const Field<T> *field_ = nullptr;
};

// Fills one record from the text of one flat JSON object (keys and scalar
// values only), read straight from its bytes, as readFields reads the same
// object parsed. False when unsure or when readFields would refuse it: the
// caller then reads that text with FieldsSax. The text is well-formed UTF-8.
template <typename T> class FlatFields
{
public:
    explicit FlatFields(const std::vector<Field<T>> &fields) : writer_(fields)
    {
        for (const Field<T> &f : fields)
            keys_.emplace_back(f.key);
    }

    bool read(QByteArrayView text, T &out)
    {
        writer_.begin(out);
        next_ = 0;
        return flat::walkObject(text, [&](std::string_view key,
                                          const flat::Scalar &value) { return member(key, value); }) &&
               writer_.complete();
    }

private:
    // The server writes the keys in the table's order: the search starts
    // after the key found last.
    const Field<T> *find(std::string_view key)
    {
        const size_t n = keys_.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = next_ + k < n ? next_ + k : next_ + k - n;
            if (keys_[i] == key) {
                next_ = i + 1;
                return &writer_.fields()[i];
            }
        }
        return nullptr;
    }

    bool member(std::string_view key, const flat::Scalar &value)
    {
        const Field<T> *f = find(key);
        if (!f) return true; // a scalar under a key of no field is passed over
        switch (value.kind) {
        case flat::Scalar::Kind::Null:
            writer_.null(*f);
            return true;
        case flat::Scalar::Kind::Boolean:
            return writer_.boolean(*f, value.boolean);
        case flat::Scalar::Kind::Integer:
            return writer_.integer(*f, value.integer);
        case flat::Scalar::Kind::Text:
            return writer_.text(*f, value.text);
        }
        return false;
    }

    FieldWriter<T> writer_;
    std::vector<std::string_view> keys_;
    size_t next_ = 0;
};

// What readList(parse(text)) gives for a text, from its UTF-8 bytes: a large
// list is read a piece on each core, the records of a table of fields
// straight from the bytes (a flat object) or from the parser's events
// (anything else). None when the text is better read the common way: it is
// small, it is not plainly an array, or some element is refused; the common
// way then says what is wrong, so that the error is the same. The bytes must
// be well-formed UTF-8 (as ApiResponse::utf8 gives them).
template <typename T>
std::optional<std::vector<T>> readListOfUtf8(const QByteArray &utf8, T (*reader)(const Json &) = &T::fromJson)
{
    const int pieces = piecesFor(utf8.size());
    const auto elements = pieces > 1 ? arrayElements(utf8) : std::nullopt;
    if (!elements) return std::nullopt;
    const size_t n = elements->size();
    // Each record is filled in place: none is moved afterwards. The memory of
    // 100,000 records runs to tens of megabytes: its pages are first touched
    // a piece on each core, so that the system provides them in parallel
    // rather than one by one as the records are made.
    std::vector<T> out;
    out.reserve(n);
    {
        char *const storage = reinterpret_cast<char *>(out.data());
        const size_t bytes = n * sizeof(T);
        runPieces(pieces, [&](int piece) {
            const size_t end = bytes * size_t(piece + 1) / size_t(pieces);
            for (size_t at = bytes * size_t(piece) / size_t(pieces); at < end; at += 4096)
                storage[at] = 0;
        });
    }
    out.resize(n);
    // The records are read in batches that each thread takes in turn, so
    // that a thread slowed down by others on its core does not hold up the
    // end.
    constexpr size_t Batch = 256;
    std::atomic<size_t> nextBatch{0};
    std::atomic<bool> failed{false};
    const auto readBatches = [&](auto &&readOne) {
        try {
            for (;;) {
                const size_t begin = nextBatch.fetch_add(Batch);
                if (begin >= n || failed.load(std::memory_order_relaxed)) return;
                for (size_t i = begin, end = std::min(n, begin + Batch); i < end; ++i)
                    if (!readOne((*elements)[i], out[i])) {
                        failed = true;
                        return;
                    }
            }
        } catch (...) {
            failed = true;
        }
    };
    runPieces(pieces, [&](int) {
        if constexpr (requires { T::jsonFields(); }) {
            if (reader == &T::fromJson) {
                FlatFields<T> quick(T::jsonFields());
                FieldsSax<T> sax(T::jsonFields());
                readBatches([&](QByteArrayView e, T &record) {
                    if (quick.read(e, record)) return true;
                    // What the quick reading left half-filled is read again from scratch.
                    record = T{};
                    return sax.read(e, record);
                });
                return;
            }
        }
        readBatches([&](QByteArrayView e, T &record) {
            record = reader(Json::parse(e.data(), e.data() + e.size()));
            return true;
        });
    });
    if (failed) return std::nullopt;
    return out;
}

// readListOfUtf8, or else the common reading of `text`, the same body.
template <typename T>
std::vector<T> readListOfText(const QByteArray &utf8, const QString &text, T (*reader)(const Json &))
{
    if (auto records = readListOfUtf8<T>(utf8, reader)) return *std::move(records);
    return readList<T>(parse(text), reader);
}
template <typename T> std::vector<T> readListOfText(const QByteArray &utf8, const QString &text)
{
    return readListOfText<T>(utf8, text, &T::fromJson);
}

} // namespace json
