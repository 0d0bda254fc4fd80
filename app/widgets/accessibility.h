#pragma once

#include <QString>

class QAbstractButton;
class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QWidget;

// What a screen reader says of the kit's widgets. Every screen goes through
// these few functions, so that what is spoken is what is shown.

// Shows a text of the program exactly as written and gives it as the
// widget's accessible name. Qt reads a lone "&" in a button's text (or in a
// label with a buddy) as a keyboard mnemonic: it hides it on screen, strips it
// from the accessible name ("Cours & planning" is spoken "Cours  planning")
// and grabs Alt plus the next key. Program texts carry no mnemonics.
void setLiteralText(QAbstractButton *button, const QString &text);
void setLiteralText(QLabel *label, const QString &text);
// The text to hand Qt's mnemonic parser for it to show `text` unchanged. Only
// for a widget whose accessible name is not its text (a picker field speaks
// its label, not its value); setLiteralText is the usual way.
QString literalMnemonicText(const QString &text);

// A button that shows no text (an icon, a colour) speaks its tooltip: the
// tooltip becomes its accessible name, and follows it when it changes (a
// title-bar action renamed, the eye of a password field that now hides).
void nameAfterToolTip(QAbstractButton *button);
// The same for the buttons a line edit shows for its actions (a reset, the
// eye of a password, the clear button, a magnifier). Call it once the actions
// are added. An icon added with addDecorativeIcon reads as the field itself.
void nameFieldButtons(QLineEdit *edit);
// An icon before the text that only adorns the field (a person before "Nom").
QAction *addDecorativeIcon(QLineEdit *edit, const QIcon &icon);

// Names an input after its label: the accessible name of the input, or of the
// widget it hands its focus to (the text of a colour field).
void setInputLabel(QWidget *input, const QString &label);
// The label shown beside an input: it becomes the input's buddy (a click or a
// screen reader's "labelled by" leads to the input) and names it.
void labelInput(QLabel *label, QWidget *input);
// A new label in the small upper-case look of form fields, labelling `input`.
QLabel *fieldLabel(const QString &text, QWidget *input, QWidget *parent = nullptr);
