/*
 * Shows one labelled figure beside a round icon badge. The setters only store their value and call
 * refresh(), which redraws the figure and the badge from the stored state, so they can be called
 * in any order.
 */
#include "widgets/statistic_card.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatisticCard::StatisticCard(Icon icon, const QString &label, const QColor &accent, const QString &objectName,
                             QWidget *parent)
    : QFrame(parent), icon_(icon), accent_(accent)
{
    setObjectName(objectName);
    setProperty("role", "statCard");
    setMinimumWidth(200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 20, 14);
    row->setSpacing(14);
    badge_ = new QLabel(this);
    badge_->setFixedSize(44, 44);
    badge_->setAlignment(Qt::AlignCenter);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    label_ = new QLabel(this);
    setLiteralText(label_, label.toUpper());
    label_->setObjectName(objectName + QStringLiteral(".label"));
    label_->setProperty("role", "fieldLabel");
    value_ = new QLabel(this);
    value_->setObjectName(objectName + QStringLiteral(".value"));
    value_->setProperty("role", "statValue");
    column->addWidget(label_);
    column->addWidget(value_);
    row->addLayout(column, 1);
    // Gives the badge its colours and icon; the value stays empty until setValue() or
    // setLoading(true).
    refresh();
}

void StatisticCard::setValue(const QString &value)
{
    valueText_ = value;
    refresh();
}

void StatisticCard::setLoading(bool loading)
{
    loading_ = loading;
    refresh();
}

QString StatisticCard::valueText() const
{
    return value_->text();
}
QString StatisticCard::labelText() const
{
    return label_->text();
}

void StatisticCard::setAccent(const QColor &accent)
{
    accent_ = accent;
    refresh();
}

void StatisticCard::refresh()
{
    // The value is kept apart from the label's text, so one that arrives during loading is not
    // lost: after setLoading(true) and setValue(12) the card shows "...", and setLoading(false)
    // brings up "12".
    value_->setText(loading_ ? QStringLiteral("...") : valueText_);
    // The accent is data (it follows the label), not theme: it is set here
    // rather than in the application's style sheet.
    QColor soft = accent_;
    soft.setAlphaF(0.14);
    // The radius is half the badge's fixed size of 44, which makes it a circle; change both
    // together. The soft copy tints only the background, while the icon keeps the full accent.
    badge_->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 22px;")
                              .arg(soft.red())
                              .arg(soft.green())
                              .arg(soft.blue())
                              .arg(soft.alphaF()));
    badge_->setPixmap(icons::themed(icon_, accent_, 24).pixmap(24, 24));
}
