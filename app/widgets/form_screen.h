#pragma once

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
// keeps what was typed.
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
    // The message shown under the field `key`, empty when it passed.
    QString fieldError(const QString &key) const;
    // Checks every field's rule and shows the messages; the first field that
    // fails gets the focus.
    bool validate();

    // Validates, then runs the save handler with the save action disabled.
    QCoro::Task<> save();

signals:
    void savingChanged(bool saving);

protected:
    FormScreen(const QString &title, const QString &name, QWidget *parent = nullptr);

    // Fields, named name + "." + key, each with its label as buddy and
    // accessible name.
    QLineEdit *addTextField(const QString &key, const QString &label, Rule rule = {}, const QString &icon = {});
    ChoiceList *addChoice(const QString &key, const QString &label);
    ToggleSwitch *addSwitch(const QString &key, const QString &label);
    ColorField *addColorField(const QString &key, const QString &label);
    // A text of several lines ("Adresse").
    QPlainTextEdit *addTextArea(const QString &key, const QString &label, int lines = 2);
    // A masked field with an eye button that shows or hides the text.
    QLineEdit *addPasswordField(const QString &key, const QString &label, Rule rule = {});
    // Any widget as a labelled field (named name + "." + key); `check` gives its message.
    QWidget *addField(const QString &key, const QString &label, QWidget *field,
                      std::function<QString()> check = {});
    // Two text fields side by side in one row, made as addTextField makes them.
    std::pair<QLineEdit *, QLineEdit *> addTextPair(const QString &firstKey, const QString &firstLabel,
                                                    const QString &secondKey, const QString &secondLabel);
    // Two fields side by side in one row (each with its label above).
    void addPair(const QString &firstKey, const QString &firstLabel, QWidget *first, const QString &secondKey,
                 const QString &secondLabel, QWidget *second);
    // A widget across the whole form (a banner, a picture row, a list of checkboxes).
    void addWide(QWidget *widget);
    void addSection(const QString &title);
    // A grey hint under a field ("Modification non autorisée"); empty removes it.
    void setFieldHint(QWidget *field, const QString &hint);
    // The form becomes the first page of tabs, titled `formTitle`; further
    // pages are added to the answer. Named name + ".tabs".
    QTabWidget *pages(const QString &formTitle);
    // Every field of the form (not the save action).
    QList<QWidget *> fieldWidgets() const;
    // Hides or shows a field with its label and message.
    void setFieldVisible(QWidget *field, bool visible);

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
    };
    QWidget *cellFor(const QString &key, const QString &label, QWidget *field, std::function<QString()> check,
                     QLabel **caption);
    // A text input as every form has it: placeholder, clear button, Enter saves.
    QLineEdit *newTextInput(const QString &label);
    QWidget *addRow(const QString &key, const QString &label, QWidget *field, std::function<QString()> check);
    void setSaving(bool saving);

    QString name_;
    QFormLayout *form_;
    QWidget *formPage_;
    QTabWidget *tabs_ = nullptr;
    std::vector<Field> fields_;
    QAction *save_;
    bool saving_ = false;
    std::function<QCoro::Task<>()> handler_;
};
