#pragma once

#include "services/json_read.h"

#include <QString>
#include <algorithm>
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

// Fills one record from the text of one JSON object, as readFields reads
// the same object parsed; false for anything readFields would refuse, and
// for what it is unsure of (a nested value under a field's key): the caller
// then reads that text the common way. A key given twice counts by its last
// value, as the parsed value keeps it.
template <typename T> class FieldsSax : public nlohmann::json_sax<Json>
{
public:
    explicit FieldsSax(const std::vector<Field<T>> &fields) : fields_(fields), last_(fields.size()) {}

    bool read(QByteArrayView text, T &out)
    {
        out_ = &out;
        depth_ = 0;
        skipFrom_ = -1;
        field_ = nullptr;
        required_.assign(fields_.size(), 0);
        if (!Json::sax_parse(text.data(), text.data() + text.size(), this)) return false;
        for (size_t i = 0; i < fields_.size(); ++i)
            if (std::holds_alternative<QString T::*>(fields_[i].member) && !required_[i]) return false;
        return true;
    }

    bool null() override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        if (std::holds_alternative<QString T::*>(f->member)) {
            required_[index(f)] = 0;
            return true;
        }
        std::visit(
            [this](auto m) {
                if constexpr (!std::is_same_v<decltype(m), QString T::*>) out_->*m = std::nullopt;
            },
            f->member);
        return true;
    }
    bool boolean(bool value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        auto m = std::get_if<std::optional<bool> T::*>(&f->member);
        if (!m) return false;
        out_->*(*m) = value;
        return true;
    }
    bool number_integer(number_integer_t value) override { return integer(value >= 0, value, 0); }
    bool number_unsigned(number_unsigned_t value) override { return integer(true, 0, value); }
    bool number_float(number_float_t value, const string_t &) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        auto m = std::get_if<std::optional<int> T::*>(&f->member);
        if (!m || !f->truncated) return false;
        const double d = std::trunc(value);
        if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
            return false;
        out_->*(*m) = static_cast<int>(d);
        return true;
    }
    bool string(string_t &value) override
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        const size_t i = index(f);
        // Towns, roles, names come again and again: the text of the record
        // before is shared rather than made anew.
        Last &last = last_[i];
        if (!last.valid || last.bytes != value) {
            last.bytes = value;
            last.text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            last.valid = true;
        }
        if (auto m = std::get_if<QString T::*>(&f->member)) {
            out_->*(*m) = last.text;
            required_[i] = 1;
            return true;
        }
        if (auto m = std::get_if<std::optional<QString> T::*>(&f->member)) {
            out_->*(*m) = last.text;
            return true;
        }
        return false;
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
        for (const Field<T> &f : fields_)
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
    struct Last
    {
        bool valid = false;
        std::string bytes;
        QString text;
    };

    bool skipping() const { return skipFrom_ >= 0; }
    size_t index(const Field<T> *f) const { return size_t(f - fields_.data()); }
    // The field the value just read is for, if the record has one.
    const Field<T> *take()
    {
        const Field<T> *f = depth_ == 1 ? field_ : nullptr;
        field_ = nullptr;
        return f;
    }
    bool integer(bool nonNegative, number_integer_t value, number_unsigned_t unsignedValue)
    {
        if (skipping()) return true;
        const Field<T> *f = take();
        if (!f) return depth_ == 1;
        auto m = std::get_if<std::optional<int> T::*>(&f->member);
        if (!m) return false;
        if (nonNegative) {
            const auto u = unsignedValue ? unsignedValue : number_unsigned_t(value);
            if (u > number_unsigned_t(std::numeric_limits<int>::max())) return false;
            out_->*(*m) = int(u);
        } else {
            if (value < std::numeric_limits<int>::min()) return false;
            out_->*(*m) = int(value);
        }
        return true;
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

    const std::vector<Field<T>> &fields_;
    std::vector<Last> last_;
    std::vector<char> required_;
    T *out_ = nullptr;
    int depth_ = 0;
    int skipFrom_ = -1;
    const Field<T> *field_ = nullptr;
};

// What readList(parse(text)) gives for the same text, from its UTF-8 bytes:
// a large list is parsed and read a piece on each core, the records of a
// table of fields straight from the parser's events. Any failure reads the
// whole text again the common way, so that the error is the same.
template <typename T>
std::vector<T> readListOfText(const QByteArray &utf8, const QString &text, T (*reader)(const Json &))
{
    const int pieces = piecesFor(utf8.size());
    const auto elements = pieces > 1 ? arrayElements(utf8) : std::nullopt;
    if (!elements) return readList<T>(parse(text), reader);
    const size_t n = elements->size();
    // Each piece fills its records in place: no record is moved afterwards.
    std::vector<T> out(n);
    std::vector<char> failed(size_t(pieces), 0);
    runPieces(pieces, [&](int piece) {
        const size_t begin = n * size_t(piece) / size_t(pieces), end = n * size_t(piece + 1) / size_t(pieces);
        try {
            if constexpr (requires { T::jsonFields(); }) {
                if (reader == &T::fromJson) {
                    FieldsSax<T> sax(T::jsonFields());
                    for (size_t i = begin; i < end; ++i)
                        if (!sax.read((*elements)[i], out[i])) {
                            failed[size_t(piece)] = 1;
                            return;
                        }
                    return;
                }
            }
            for (size_t i = begin; i < end; ++i) {
                const QByteArrayView e = (*elements)[i];
                out[i] = reader(Json::parse(e.data(), e.data() + e.size()));
            }
        } catch (...) {
            failed[size_t(piece)] = 1;
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return readList<T>(parse(text), reader);
    return out;
}
template <typename T> std::vector<T> readListOfText(const QByteArray &utf8, const QString &text)
{
    return readListOfText<T>(utf8, text, &T::fromJson);
}

} // namespace json
