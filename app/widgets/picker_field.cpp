#include "widgets/picker_field.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QStyle>

PickerField::PickerField(const QString &placeholder, const QString &objectName, Icon icon, QWidget *parent)
    : QPushButton(parent), placeholder_(placeholder), icon_(icon)
{
    setObjectName(objectName);
    setProperty("role", "pickerField");
    setCursor(Qt::PointingHandCursor);
    setIconSize({20, 20});
    setMinimumHeight(40);
    setInputLabel(this, placeholder);
}

void PickerField::showValue(const QString &text)
{
    const bool empty = text.isEmpty();
    // Shown literally, but the name stays the field's label: the value is
    // what the field holds, not what it is.
    setText(literalMnemonicText(empty ? placeholder_ : text));
    setAccessibleDescription(text);
    // Re-polishing sets the palette again: only when the look really changes,
    // or a palette change would call back here for ever.
    if (property("empty").toBool() != empty || !property("empty").isValid()) {
        setProperty("empty", empty);
        style()->unpolish(this);
        style()->polish(this);
    }
    refreshIcon();
}

void PickerField::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) refreshIcon();
}

void PickerField::refreshIcon()
{
    setIcon(icons::themed(
        icon_, isEnabled() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid), 20));
}
