#include "widgets/lazy_card_list.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

LazyCardList::LazyCardList(const QString &objectName, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget();
    column_->setObjectName(objectName + QStringLiteral(".column"));
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(24, 16, 24, 24);
    layout_->setSpacing(14);
    layout_->addStretch(1);
    setWidget(column_);
    // The range changes once the cards just added are laid out: the check
    // then runs again, until the end is more than a view away or all are built.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardList::buildMoreIfNear);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyCardList::buildMoreIfNear);
}

void LazyCardList::setMaximumCardWidth(int width)
{
    maxCardWidth_ = width;
    for (QWidget *card : cards_)
        card->setMaximumWidth(width);
}

void LazyCardList::reset(int count, Factory make)
{
    for (QWidget *card : cards_)
        delete card;
    cards_.clear();
    count_ = std::max(0, count);
    make_ = std::move(make);
    verticalScrollBar()->setValue(0);
    buildUpTo(std::min(count_, Batch) - 1);
}

QWidget *LazyCardList::cardAt(int index) const
{
    return index >= 0 && index < int(cards_.size()) ? cards_[size_t(index)] : nullptr;
}

void LazyCardList::buildUpTo(int index)
{
    index = std::min(index, count_ - 1);
    while (int(cards_.size()) <= index) {
        QWidget *card = make_(int(cards_.size()));
        card->setParent(column_);
        card->setMaximumWidth(maxCardWidth_);
        card->setSizePolicy(QSizePolicy::Expanding, card->sizePolicy().verticalPolicy());
        // Before the closing stretch; centred once wider than its maximum.
        layout_->insertWidget(layout_->count() - 1, card, 0, Qt::AlignHCenter);
        card->show();
        cards_.push_back(card);
    }
}

bool LazyCardList::event(QEvent *event)
{
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize) buildMoreIfNear();
    return handled;
}

void LazyCardList::buildMoreIfNear()
{
    if (builtCount() >= count_ || !make_) return;
    const QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() - bar->value() < viewport()->height()) buildUpTo(builtCount() + Batch - 1);
}
