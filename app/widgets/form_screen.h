#pragma once

#include "widgets/icons.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <utility>
#include <vector>

class ChoiceList;
class ColorField;
class QAction;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class ToggleSwitch;

// The frame of a form screen: labelled fields with their rules and the
// messages under them, and "Enregistrer", disabled while a save runs. A
// failed save shows the error's text (without "Exception: ") as a notice and
// keeps what was typed. RecordForm (record_form.h) binds the fields to a
// record.
class FormScreen : public Screen
{
    Q_OBJECT
public:
    // Gives the message a value earns, or an empty text when it is fine.
    using Rule = std::function<QString(const QString &)>;
    // The value must not be empty once trimmed.
    static Rule required(const QString &message);
    // An e-mail address: `missing` when the trimmed text is empty, `invalid`
    // when it is not name@domain.tld.
    static Rule email(const QString &missing, const QString &invalid);
    // The value must not be empty; spaces count (passwords are not trimmed).
    static Rule nonEmpty(const QString &message);

    QAction *saveAction() const { return save_; }
    bool isSaving() const { return saving_; }
    bool isReadOnly() const { return readOnly_; }
    // The message shown under the field `key`, empty when it passed.
    QString fieldError(const QString &key) const;
    // Checks the rule of every field, on whatever page it is, and shows the
    // messages; the first field that fails is brought into view (its page,
    // then the field) and gets the focus. Fields hidden with setFieldVisible
    // are not the user's to fill and are skipped.
    bool validate();

    // What "Enregistrer", Ctrl+S and Enter in a field do: validates, then runs
    // the save handler with the save action disabled. A read-only form says
    // its refusal instead.
    void save();

signals:
    void savingChanged(bool saving);

protected:
    FormScreen(const QString &title, const QString &name, QWidget *parent = nullptr);

    // The object name of the field `key`: name + "." + key.
    QString fieldName(const QString &key) const;
    // Fields, named after their key, each with its label as buddy and
    // accessible name.
    QLineEdit *addTextField(const QString &key, const QString &label, Rule rule = {},
                            const QString &icon = {});
    ChoiceList *addChoice(const QString &key, const QString &label);
    ToggleSwitch *addSwitch(const QString &key, const QString &label);
    ColorField *addColorField(const QString &key, const QString &label);
    // A text of several lines ("Adresse").
    QPlainTextEdit *addTextArea(const QString &key, const QString &label, int lines = 2);
    // A masked field with an eye button that shows or hides the text.
    QLineEdit *addPasswordField(const QString &key, const QString &label, Rule rule = {});
    // Any widget as a labelled field; `check` gives its message.
    QWidget *addField(const QString &key, const QString &label, QWidget *field,
                      std::function<QString()> check = {});
    // Two text fields side by side in one row, made as addTextField makes them.
    std::pair<QLineEdit *, QLineEdit *> addTextPair(const QString &firstKey, const QString &firstLabel,
                                                    const QString &secondKey, const QString &secondLabel,
                                                    Rule firstRule = {}, Rule secondRule = {});
    // Two fields side by side in one row (each with its label above); each
    // `check` gives its field's message.
    void addPair(const QString &firstKey, const QString &firstLabel, QWidget *first, const QString &secondKey,
                 const QString &secondLabel, QWidget *second, std::function<QString()> firstCheck = {},
                 std::function<QString()> secondCheck = {});
    // A widget across the whole form (a picture row, a list of checkboxes).
    void addWide(QWidget *widget);
    // A heading between groups of fields; setFieldVisible hides it.
    QLabel *addSection(const QString &title);
    // A grey hint under a field ("Modification non autorisée"); empty removes it.
    void setFieldHint(QWidget *field, const QString &hint);
    // The form becomes the first page of tabs, titled `formTitle`; further
    // pages are added to the answer. Named name + ".tabs".
    QTabWidget *pages(const QString &formTitle);
    // Every field of the form (not the save action).
    QList<QWidget *> fieldWidgets() const;
    // Hides or shows a field with its label and message, a section or a wide
    // widget. A hidden field is left out of the validation.
    void setFieldVisible(QWidget *field, bool visible);
    // A read-only form shows `banner` above its fields (named name +
    // ".banner"), locks every field and hides "Enregistrer"; a save asked all
    // the same (Ctrl+S) shows `refusal`. false unlocks every field.
    void setReadOnly(bool readOnly, const QString &banner = {}, const QString &refusal = {});
    // An icon before the banner's text (a lock on a record that is closed for good).
    void setBannerIcon(Icon icon);

    // What "Enregistrer" does once the form is valid. It raises to fail.
    void setSaveHandler(std::function<QCoro::Task<>()> handler) { handler_ = std::move(handler); }

private:
    struct Field
    {
        QString key;
        QWidget *widget;
        QLabel *label;
        QLabel *error;
        std::function<QString()> check;
        QLabel *hint = nullptr;
        bool hidden = false;
    };
    QWidget *cellFor(const QString &key, const QString &label, QWidget *field, std::function<QString()> check,
                     QLabel **caption);
    // A text input as every form has it: placeholder, clear button, Enter saves.
    QLineEdit *newTextInput(const QString &label);
    QWidget *addRow(const QString &key, const QString &label, QWidget *field, std::function<QString()> check);
    void showFirstFault(QWidget *field);
    QCoro::Task<> runSave(std::function<QCoro::Task<>()> handler);
    void setSaving(bool saving);
    void refreshSaveAction();

    QString name_;
    QFormLayout *form_;
    QWidget *formPage_;
    QTabWidget *tabs_ = nullptr;
    QLabel *banner_;
    QLabel *bannerIcon_ = nullptr;
    std::vector<Field> fields_;
    QAction *save_;
    bool saving_ = false;
    bool readOnly_ = false;
    QString refusal_;
    std::function<QCoro::Task<>()> handler_;
};
