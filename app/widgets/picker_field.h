#pragma once

#include "widgets/icons.h"

#include <QPushButton>

// What the kit's picker fields share: a field-like button with an icon in the
// accent colour, showing its value as text or, while empty, its placeholder.
// A screen reader hears the placeholder as the field's name (a label given
// with fieldLabel replaces it) and the value as its description.
class PickerField : public QPushButton
{
    Q_OBJECT
public:
    PickerField(const QString &placeholder, const QString &objectName, Icon icon, QWidget *parent);

protected:
    // Shows the value; an empty text shows the placeholder in the empty look.
    void showValue(const QString &text);
    void changeEvent(QEvent *event) override;

    // Set while the picker dialog is open, so a second press opens no other.
    bool picking_ = false;

private:
    void refreshIcon();

    QString placeholder_;
    Icon icon_;
};
