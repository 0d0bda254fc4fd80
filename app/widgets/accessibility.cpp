#include "widgets/accessibility.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString WatcherName = QStringLiteral("nameAfterToolTip");

// Whether the button puts its text on screen: a tool button drawn as an icon
// only does not, though it holds its action's text.
bool showsText(const QAbstractButton *button)
{
    if (button->text().isEmpty()) return false;
    const auto *tool = qobject_cast<const QToolButton *>(button);
    return !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull());
}

// Keeps one button's accessible name on its tooltip. A tool button takes its
// tooltip again from its action at every change of the action, so watching
// the tooltip also follows the action.
class ToolTipName : public QObject
{
public:
    explicit ToolTipName(QAbstractButton *button) : QObject(button), button_(button)
    {
        setObjectName(WatcherName);
        button->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange) apply();
        return false;
    }

private:
    void apply()
    {
        if (!showsText(button_)) button_->setAccessibleName(button_->toolTip());
    }

    QAbstractButton *button_;
};

} // namespace

QString literalMnemonicText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'&', QLatin1String("&&"));
}

void setLiteralText(QAbstractButton *button, const QString &text)
{
    button->setText(literalMnemonicText(text));
    button->setAccessibleName(text);
}

void setLiteralText(QLabel *label, const QString &text)
{
    // Plain text too: a company name or a server message is no markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(label->buddy() ? literalMnemonicText(text) : text);
    label->setAccessibleName(text);
}

void nameAfterToolTip(QAbstractButton *button)
{
    if (button->findChild<QObject *>(WatcherName, Qt::FindDirectChildrenOnly)) return;
    new ToolTipName(button);
}

void nameFieldButtons(QLineEdit *edit)
{
    for (QToolButton *button : edit->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        QAction *action = button->defaultAction();
        if (!action) continue;
        // Qt's clear button comes without a tooltip: give it the word it lacks.
        if (action->toolTip().isEmpty() && edit->isClearButtonEnabled() && !edit->actions().contains(action))
            action->setToolTip(QStringLiteral("Effacer"));
        // A decorative icon (a person before "Nom") does nothing; it is still a
        // button to a screen reader, so it reads as the field it adorns.
        if (action->property("decorative").toBool()) {
            button->setAccessibleName(edit->accessibleName());
            continue;
        }
        nameAfterToolTip(button);
    }
}

QAction *addDecorativeIcon(QLineEdit *edit, const QIcon &icon)
{
    QAction *action = edit->addAction(icon, QLineEdit::LeadingPosition);
    action->setProperty("decorative", true);
    return action;
}

void setInputLabel(QWidget *input, const QString &label)
{
    input->setAccessibleName(label);
    if (QWidget *proxy = input->focusProxy()) proxy->setAccessibleName(label);
}

void labelInput(QLabel *label, QWidget *input)
{
    // The label's own text, before the buddy makes an "&" in it a mnemonic.
    const QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    label->setBuddy(input);
    setLiteralText(label, text);
    setInputLabel(input, text);
}

QLabel *fieldLabel(const QString &text, QWidget *input, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setProperty("role", "fieldLabel");
    setLiteralText(label, text);
    labelInput(label, input);
    return label;
}
