#pragma once

#include "widgets/choice_list.h"
#include "widgets/color_field.h"
#include "widgets/date_picker.h"
#include "widgets/field_text.h"
#include "widgets/form_screen.h"
#include "widgets/time_picker.h"
#include "widgets/toggle_switch.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace recordform {
template <typename T> struct IsOptional : std::false_type
{};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type
{};
// The value a member holds, optional or not.
template <typename T> struct Plain
{
    using type = T;
};
template <typename T> struct Plain<std::optional<T>>
{
    using type = T;
};
template <typename T>
concept TextValue = std::same_as<typename Plain<T>::type, QString>;
template <typename T>
concept IntegerValue = std::same_as < typename Plain<T>::type,
int > ;
template <typename T>
concept DecimalValue = std::same_as < typename Plain<T>::type,
double > ;
template <typename T>
concept LineValue = TextValue<T> || IntegerValue<T> || DecimalValue<T>;
template <typename T>
concept SwitchValue = std::same_as < typename Plain<T>::type,
bool > ;
template <typename T, typename V>
concept Holding = std::same_as<typename Plain<T>::type, V>;
} // namespace recordform

// A form whose fields are bound to the members of a record: each field is
// declared once, with its member, and filling the form from a record and
// building the record from the form both come from that declaration.
//
//     bindText(QStringLiteral("nom"), QStringLiteral("Nom"), &TarifDto::nom, required(QStringLiteral("Nom
//     requis")));
//
// Texts are trimmed; an optional member is none when its field is left empty
// (field_text.h says how numbers read). record() starts from the record being
// edited, so the members no field shows go back as they came: the server
// replaces the whole record on an update. saveRecord() is the usual save.
// A record has an `std::optional<int> id`, none until the server made it.
template <typename Record> class RecordForm : public FormScreen
{
public:
    using Save = std::function<QCoro::Task<Record>(Record)>;
    using AfterSave = std::function<QCoro::Task<>(Record)>;
    // The notices of a save: a record created, a record updated.
    struct SavedTexts
    {
        QString created;
        QString updated;
    };

    // The record as the form holds it.
    Record record() const
    {
        Record r = base_;
        for (const Binding &b : bindings_)
            b.read(r);
        return r;
    }
    // Shows the record in every bound field.
    void fill(const Record &record)
    {
        for (const Binding &b : bindings_)
            b.show(record);
    }
    // The record being edited; none for a new one.
    const std::optional<Record> &edited() const { return edited_; }

protected:
    RecordForm(const QString &title, const QString &name, std::optional<Record> edited,
               QWidget *parent = nullptr)
        : FormScreen(title, name, parent), edited_(std::move(edited)), base_(edited_.value_or(Record{}))
    {}

    // For a server that must not get back what the form does not show:
    // record() then starts from the edited record's id alone.
    void dropUnboundMembers()
    {
        base_ = Record{};
        if (edited_) base_.id = edited_->id;
    }

    // Creates the record (it has no id yet) or updates it, runs `then` on the
    // saved record (a picture to send, links to make), says texts.created or
    // texts.updated (an empty text says nothing) and closes with the saved
    // record. The id of a record created is kept before `then` runs: saving
    // again after `then` failed updates the record instead of creating it
    // twice. A failure goes on to the caller, with the form as typed. The
    // functions (and what they capture) live until the save has ended.
    // Make the call outside a co_await expression (return its task, or keep
    // it in a variable, then await that): GCC 12 destroys the temporaries of
    // a co_await operand twice, here the lambdas and what they capture.
    QCoro::Task<> saveRecord(Save create, Save update, SavedTexts texts, AfterSave then = {})
    {
        // Not a coroutine itself: GCC 12 destroys a by-value argument of a
        // coroutine twice when it is a temporary converted in the call (a
        // lambda made a std::function), which frees what the lambda captured
        // while others still share it. The functions wait on the form instead.
        pendingSave_ = {std::move(create), std::move(update), std::move(texts), std::move(then)};
        return savePending();
    }

    // Text fields: QString or std::optional<QString>, int or std::optional<int>
    // (a whole number), double or std::optional<double> (a decimal number).
    template <recordform::TextValue T>
    QLineEdit *bindText(const QString &key, const QString &label, T Record::*member, Rule rule = {},
                        const QString &icon = {})
    {
        QLineEdit *edit = addTextField(key, label, std::move(rule), icon);
        bind(edit, member);
        return edit;
    }
    template <recordform::IntegerValue T>
    QLineEdit *bindInteger(const QString &key, const QString &label, T Record::*member, Rule rule = {})
    {
        QLineEdit *edit = addTextField(key, label, std::move(rule));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        bind(edit, member);
        return edit;
    }
    template <recordform::DecimalValue T>
    QLineEdit *bindDecimal(const QString &key, const QString &label, T Record::*member, Rule rule = {})
    {
        QLineEdit *edit = addTextField(key, label, std::move(rule));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        bind(edit, member);
        return edit;
    }
    // Two text fields side by side.
    template <recordform::LineValue A, recordform::LineValue B>
    std::pair<QLineEdit *, QLineEdit *>
    bindPair(const QString &firstKey, const QString &firstLabel, A Record::*first, const QString &secondKey,
             const QString &secondLabel, B Record::*second, Rule firstRule = {}, Rule secondRule = {})
    {
        const auto pair = addTextPair(firstKey, firstLabel, secondKey, secondLabel, std::move(firstRule),
                                      std::move(secondRule));
        bind(pair.first, first);
        bind(pair.second, second);
        return pair;
    }
    template <recordform::TextValue T>
    QPlainTextEdit *bindTextArea(const QString &key, const QString &label, T Record::*member, int lines = 2)
    {
        QPlainTextEdit *edit = addTextArea(key, label, lines);
        bind(edit, member);
        return edit;
    }
    // A password goes as typed (spaces are part of it), none when empty.
    QLineEdit *bindPassword(const QString &key, const QString &label, std::optional<QString> Record::*member,
                            Rule rule = {})
    {
        QLineEdit *edit = addPasswordField(key, label, std::move(rule));
        bind([](const Record &) {},
             [edit, member](Record &r) {
                 r.*member = edit->text().isEmpty() ? std::nullopt : std::optional<QString>(edit->text());
             });
        return edit;
    }
    // bool or std::optional<bool>; none shows off.
    template <recordform::SwitchValue T>
    ToggleSwitch *bindSwitch(const QString &key, const QString &label, T Record::*member)
    {
        ToggleSwitch *toggle = addSwitch(key, label);
        bind(toggle, member);
        return toggle;
    }
    // A colour as hexadecimal text.
    template <recordform::TextValue T>
    ColorField *bindColor(const QString &key, const QString &label, T Record::*member)
    {
        ColorField *field = addColorField(key, label);
        bind(field, member);
        return field;
    }
    // One of `choices`; the member holds the chosen value (QString or int,
    // optional or not). `missing`, when given, is the message of no choice.
    template <typename T>
    ChoiceList *bindChoice(const QString &key, const QString &label, T Record::*member,
                           const QList<Choice> &choices = {}, const QString &missing = {})
    {
        auto *choice = new ChoiceList(fieldName(key));
        choice->setChoices(choices);
        addField(key, label, choice, missingCheck(missing, [choice] { return choice->hasValue(); }));
        bind(choice, member);
        return choice;
    }
    // QDate or std::optional<QDate>, picked in the calendar; an invalid date is none.
    template <recordform::Holding<QDate> T>
    DateField *bindDate(const QString &key, const QString &label, T Record::*member,
                        const QString &missing = {})
    {
        auto *field = new DateField(label, fieldName(key));
        addField(key, label, field, missingCheck(missing, [field] { return field->date().isValid(); }));
        bind(field, member);
        return field;
    }
    // QTime or std::optional<QTime>.
    template <recordform::Holding<QTime> T>
    TimeField *bindTime(const QString &key, const QString &label, T Record::*member,
                        const QString &missing = {})
    {
        auto *field = new TimeField(label, fieldName(key));
        addField(key, label, field, missingCheck(missing, [field] { return field->time().isValid(); }));
        bind(field, member);
        return field;
    }
    // QDateTime or std::optional<QDateTime> (local time) as a day and a time
    // side by side; a day without time is midnight, no day is none.
    template <recordform::Holding<QDateTime> T>
    std::pair<DateField *, TimeField *> bindDateTime(const QString &dateKey, const QString &dateLabel,
                                                     const QString &timeKey, const QString &timeLabel,
                                                     T Record::*member, const QString &missing = {})
    {
        auto *date = new DateField(dateLabel, fieldName(dateKey));
        auto *time = new TimeField(timeLabel, fieldName(timeKey));
        addPair(dateKey, dateLabel, date, timeKey, timeLabel, time,
                missingCheck(missing, [date] { return date->date().isValid(); }));
        bind(
            [date, time, member](const Record &r) {
                const QDateTime value = valueOr(r.*member, QDateTime());
                date->setDate(value.isValid() ? value.date() : QDate());
                time->setTime(value.isValid() ? value.time() : QTime());
            },
            [date, time, member](Record &r) {
                QDateTime value;
                if (date->date().isValid())
                    value = QDateTime(date->date(), time->time().isValid() ? time->time() : QTime(0, 0));
                assignValid(r.*member, value);
            });
        return {date, time};
    }

    // Binds a field made otherwise (a colour field with its own reader, a
    // password trimmed like any text).
    template <recordform::LineValue T> void bind(QLineEdit *edit, T Record::*member)
    {
        bind([edit, member](const Record &r) { edit->setText(fieldtext::shown(r.*member)); },
             [edit, member](Record &r) { fieldtext::read(edit->text(), r.*member); });
    }
    template <recordform::TextValue T> void bind(QPlainTextEdit *edit, T Record::*member)
    {
        bind([edit, member](const Record &r) { edit->setPlainText(fieldtext::shown(r.*member)); },
             [edit, member](Record &r) { fieldtext::read(edit->toPlainText(), r.*member); });
    }
    template <recordform::TextValue T> void bind(ColorField *field, T Record::*member)
    {
        bind([field, member](const Record &r) { field->setText(fieldtext::shown(r.*member)); },
             [field, member](Record &r) { fieldtext::read(field->text(), r.*member); });
    }
    template <recordform::SwitchValue T> void bind(ToggleSwitch *toggle, T Record::*member)
    {
        bind([toggle, member](const Record &r) { toggle->setChecked(valueOr(r.*member, false)); },
             [toggle, member](Record &r) { r.*member = toggle->isChecked(); });
    }
    // No choice leaves an optional member none and a plain one as it was.
    template <typename T> void bind(ChoiceList *choice, T Record::*member)
    {
        using V = typename recordform::Plain<T>::type;
        bind(
            [choice, member](const Record &r) {
                if constexpr (recordform::IsOptional<T>::value)
                    choice->setValue((r.*member) ? QVariant::fromValue(*(r.*member)) : QVariant());
                else
                    choice->setValue(QVariant::fromValue(r.*member));
            },
            [choice, member](Record &r) {
                const QVariant value = choice->value();
                assign(r.*member, value.template value<V>(), value.isValid());
            });
    }
    template <recordform::Holding<QDate> T> void bind(DateField *field, T Record::*member)
    {
        bind([field, member](const Record &r) { field->setDate(valueOr(r.*member, QDate())); },
             [field, member](Record &r) { assignValid(r.*member, field->date()); });
    }
    template <recordform::Holding<QTime> T> void bind(TimeField *field, T Record::*member)
    {
        bind([field, member](const Record &r) { field->setTime(valueOr(r.*member, QTime())); },
             [field, member](Record &r) { assignValid(r.*member, field->time()); });
    }
    // Anything else: how a record shows in the field, and what the field
    // writes into the record.
    void bind(std::function<void(const Record &)> show, std::function<void(Record &)> read)
    {
        bindings_.push_back({std::move(show), std::move(read)});
    }

private:
    struct PendingSave
    {
        Save create;
        Save update;
        SavedTexts texts;
        AfterSave then;
    };
    QCoro::Task<> savePending()
    {
        // Kept in the frame: a second save may replace the form's copy.
        const PendingSave save = pendingSave_;
        const Record sent = record();
        // Two statements: GCC 12 mishandles a task made in either branch of a
        // conditional expression that is awaited.
        Record saved;
        if (sent.id) saved = co_await save.update(sent);
        else saved = co_await save.create(sent);
        if (!saved.id) saved.id = sent.id;
        base_.id = saved.id;
        if (save.then) co_await save.then(saved);
        const QString &notice = sent.id ? save.texts.updated : save.texts.created;
        if (!notice.isEmpty()) notify(notice);
        finish(QVariant::fromValue(saved));
    }
    PendingSave pendingSave_;

    struct Binding
    {
        std::function<void(const Record &)> show;
        std::function<void(Record &)> read;
    };

    template <typename T, typename V> static V valueOr(const T &member, const V &none)
    {
        if constexpr (recordform::IsOptional<T>::value)
            return member ? V(*member) : none;
        else
            return V(member);
    }
    // An optional member takes the value or none; a plain one takes the value
    // when there is one and keeps its own otherwise.
    template <typename T, typename V> static void assign(T &member, const V &value, bool present)
    {
        if constexpr (recordform::IsOptional<T>::value) {
            if (present)
                member = value;
            else
                member.reset();
        } else if (present) {
            member = value;
        }
    }
    // A date or time: an invalid one is none, or the plain member's own "no value".
    template <typename T, typename V> static void assignValid(T &member, const V &value)
    {
        if constexpr (recordform::IsOptional<T>::value)
            assign(member, value, value.isValid());
        else
            member = value;
    }
    static std::function<QString()> missingCheck(const QString &message, std::function<bool()> present)
    {
        if (message.isEmpty()) return {};
        return [message, present] { return present() ? QString() : message; };
    }

    std::optional<Record> edited_;
    Record base_;
    std::vector<Binding> bindings_;
};
