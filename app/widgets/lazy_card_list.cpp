#include "widgets/lazy_card_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

LazyCardList::LazyCardList(const QString &objectName, QWidget *parent) : QScrollArea(parent)
{
    setObjectName(objectName);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The column of cards, centred between two stretches once the view is
    // wider than the cards may be.
    auto *content = new QWidget();
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(24, 16, 24, 24);
    column_ = new QWidget(content);
    column_->setObjectName(objectName + QStringLiteral(".column"));
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout_ = new QVBoxLayout(column_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(14);
    layout_->addStretch(1);
    centre->addStretch(0);
    centre->addWidget(column_, 1);
    centre->addStretch(0);
    setWidget(content);
    // The range changes once the cards just added are laid out: the check
    // then runs again, until the end is more than a view away or all are built.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyCardList::buildMoreIfNear);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &LazyCardList::buildMoreIfNear);
    ahead_ = new QTimer(this);
    ahead_->setSingleShot(true);
    ahead_->setInterval(0);
    connect(ahead_, &QTimer::timeout, this, &LazyCardList::buildAhead);
}

void LazyCardList::setMaximumCardWidth(int width)
{
    column_->setMaximumWidth(width);
}

void LazyCardList::reset(int count, Factory make)
{
    for (QWidget *card : cards_)
        delete card;
    cards_.clear();
    ahead_->stop();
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
        // Before the closing stretch.
        layout_->insertWidget(layout_->count() - 1, card);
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
    const int below = bar->maximum() - bar->value(); // what the cards built hold under the view
    if (below < viewport()->height() / 2)
        buildUpTo(builtCount() + Batch - 1);
    else if (below < 2 * viewport()->height())
        ahead_->start();
}

void LazyCardList::buildAhead()
{
    // The range changes once these are laid out, which checks again.
    if (builtCount() < count_ && make_) buildUpTo(builtCount() + Chunk - 1);
}
