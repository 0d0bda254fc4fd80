/*
 * Keeps a combo box in step with a list of values and reports changes of value rather than of
 * index. Changing the choices or the none label refills the box through one rebuild, which tries
 * to select the former value again. The last announced value is remembered, so listeners hear
 * nothing when a refill merely moves the same value to another index.
 */
#include "widgets/choice_list.h"

#include <QAbstractItemView>

ChoiceList::ChoiceList(const QString &objectName, QWidget *parent) : QComboBox(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    view()->setObjectName(objectName + QStringLiteral(".popup"));
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (rebuilding_) return;
        const QVariant now = value();
        // Validity is compared as well as equality, so a move between "no value" and a real value
        // is announced even if the two variants compare equal.
        if (now == last_ && now.isValid() == last_.isValid()) return;
        last_ = now;
        emit valueChanged(now);
    });
    connect(this, &QComboBox::activated, this, [this] { emit valueChosen(value()); });
}

void ChoiceList::showPopup()
{
    QComboBox::showPopup();
    if (popupMaxHeight_ <= 0) return;
    // The style sizes the popup to its rows (up to maxVisibleItems); a long
    // list of users would still reach the bottom of the screen.
    QWidget *popup = view()->window();
    if (popup->height() <= popupMaxHeight_) return;
    // A list opened upwards keeps its bottom edge against the field.
    const bool above = popup->geometry().center().y() < mapToGlobal(rect().center()).y();
    // Read before resizing, which keeps the top edge. With top 100, height 600 and a limit of 300,
    // the bottom is 699 and the popup moves to top 400.
    const QRect was = popup->geometry();
    popup->resize(was.width(), popupMaxHeight_);
    if (above) popup->move(was.left(), was.bottom() + 1 - popupMaxHeight_);
}

void ChoiceList::setChoices(const QList<Choice> &choices)
{
    const QVariant keep = value();
    choices_ = choices;
    rebuild(keep);
}

void ChoiceList::setNoneEntry(const QString &label)
{
    const QVariant keep = value();
    noneLabel_ = label;
    rebuild(keep);
}

QVariant ChoiceList::value() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void ChoiceList::setValue(const QVariant &value)
{
    setCurrentIndex(indexOfValue(value));
}

int ChoiceList::indexOfValue(const QVariant &value) const
{
    // The first entry wins among duplicates. Index 0 is the none entry because the rebuild adds it
    // first.
    if (value.isValid()) {
        for (int i = 0; i < count(); ++i)
            if (itemData(i).isValid() && itemData(i) == value) return i;
    }
    return noneLabel_.isEmpty() ? -1 : 0;
}

void ChoiceList::rebuild(const QVariant &keep)
{
    // Clearing and refilling move the current index several times; the flag silences those steps,
    // and the net change is announced once at the end.
    rebuilding_ = true;
    clear();
    if (!noneLabel_.isEmpty()) addItem(noneLabel_, QVariant());
    for (const Choice &c : choices_)
        addItem(c.label, c.value);
    setCurrentIndex(indexOfValue(keep));
    rebuilding_ = false;
    const QVariant now = value();
    if (now != last_ || now.isValid() != last_.isValid()) {
        last_ = now;
        emit valueChanged(now);
    }
}
