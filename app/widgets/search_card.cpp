/*
 * Builds a card with a search field and a reset button on one row, and lets callers add filters to
 * that row or below it. Edits in the field are passed on as textChanged, whether typed or set
 * through setText(). The card keeps no filter state: whoever added the filters clears them on
 * resetRequested.
 */
#include "widgets/search_card.h"

#include "widgets/accessibility.h"
#include "widgets/icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SearchCard::SearchCard(const QString &placeholder, const QString &objectName, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setProperty("role", "card");
    // Maximum makes the size hint the upper limit for the height, so spare space goes to the
    // card's neighbours.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(10);
    row_ = new QHBoxLayout();
    row_->setSpacing(12);
    column_->addLayout(row_);

    field_ = new QLineEdit(this);
    field_->setObjectName(objectName + QStringLiteral(".field"));
    field_->setPlaceholderText(placeholder);
    field_->setToolTip(placeholder);
    setInputLabel(field_, placeholder);
    field_->setClearButtonEnabled(true);
    field_->setMinimumWidth(220);
    QAction *magnifier =
        field_->addAction(icons::themed(Icon::Search, palette().color(QPalette::PlaceholderText), 20),
                          QLineEdit::LeadingPosition);
    // Line edits make a button of every action: this one leads into the field.
    magnifier->setToolTip(QStringLiteral("Rechercher"));
    connect(magnifier, &QAction::triggered, field_, [this] { field_->setFocus(); });
    nameFieldButtons(field_);
    connect(field_, &QLineEdit::textChanged, this, &SearchCard::textChanged);
    row_->addWidget(field_, 1);

    reset_ = new QPushButton(QStringLiteral("Réinitialiser"), this);
    reset_->setObjectName(objectName + QStringLiteral(".reset"));
    reset_->setCursor(Qt::PointingHandCursor);
    reset_->setIcon(icons::themed(Icon::Refresh, palette().color(QPalette::ButtonText), 18));
    connect(reset_, &QPushButton::clicked, this, &SearchCard::reset);
    row_->addWidget(reset_);
}

QString SearchCard::text() const
{
    return field_->text();
}
void SearchCard::setText(const QString &text)
{
    field_->setText(text);
}

void SearchCard::addFilterWidget(QWidget *widget)
{
    // Inserting at the button's own index pushes it right, so filters keep the order of the calls:
    // the first goes to index 1 and moves the button to 2, where the next one goes.
    row_->insertWidget(row_->indexOf(reset_), widget);
}

void SearchCard::addFilterRow(QWidget *widget)
{
    column_->addWidget(widget);
}

void SearchCard::reset()
{
    // A field that held text emits textChanged here, before resetRequested; an empty one emits
    // only resetRequested.
    field_->clear();
    emit resetRequested();
}
