/*
 * Stacks four pages (busy, empty, error, scrolling lines) and shows one at a time, starting with
 * busy. The caller adds its lines with addLine, which does not switch pages, then calls showLines,
 * which picks the list or the sentence from the number of lines. That number only grows, so later
 * lines follow the earlier ones.
 */
#include "view/cours/offer_detail_pane.h"

#include "widgets/busy_indicator.h"
#include "widgets/error_state.h"

#include <QScrollArea>
#include <QVBoxLayout>

OfferDetailPane::OfferDetailPane(const QString &objectName, const QString &emptyText, QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(objectName);
    setMinimumSize(420, 240);
    auto *busyPage = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busy_ = new BusyIndicator(busyPage);
    busy_->setObjectName(objectName + QStringLiteral(".busy"));
    busyLayout->addWidget(busy_, 0, Qt::AlignCenter);
    addWidget(busyPage);

    empty_ = new EmptyState(emptyText, Icon::Inbox, objectName + QStringLiteral(".empty"), this);
    addWidget(empty_);
    error_ = new ErrorState(QString(), objectName + QStringLiteral(".error"), this);
    addWidget(error_);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget();
    list_->setObjectName(objectName + QStringLiteral(".lines"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 8, 0);
    listLayout_->setSpacing(10);
    // The stretch stays last in the layout and keeps a short list packed at the top.
    listLayout_->addStretch(1);
    scroll->setWidget(list_);
    addWidget(scroll);
    showBusy();
}

void OfferDetailPane::showBusy()
{
    busy_->setRunning(true);
    // The busy page is index 0 because the constructor adds it first.
    setCurrentIndex(0);
}

void OfferDetailPane::showError(const QString &text)
{
    busy_->setRunning(false);
    error_->setText(text);
    setCurrentWidget(error_);
}

void OfferDetailPane::showLines()
{
    busy_->setRunning(false);
    // The scroll area has no member of its own and is reached as the last page, so it must remain
    // the last one added.
    if (lines_ == 0)
        setCurrentWidget(empty_);
    else
        setCurrentIndex(count() - 1);
}

QWidget *OfferDetailPane::addLine()
{
    auto *line = new QWidget(list_);
    line->setObjectName(objectName() + QStringLiteral(".line%1").arg(lines_++));
    // The stretch sits at count() - 1, so inserting there puts each line after the earlier ones
    // and above the stretch.
    listLayout_->insertWidget(listLayout_->count() - 1, line);
    return line;
}

QString OfferDetailPane::messageText() const
{
    if (currentWidget() == empty_) return empty_->text();
    if (currentWidget() == error_) return error_->text();
    return {};
}
