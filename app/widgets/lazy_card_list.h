#pragma once

#include <QScrollArea>
#include <functional>
#include <vector>

class QVBoxLayout;

// A scrolling column of cards that builds its cards as they come near the
// view, a batch at a time. Opening a list of several hundred costs what a
// list of twenty does, and the cards stay real widgets: each button takes
// the focus, speaks its name and answers the keyboard (moving the focus to
// the last card built scrolls, which builds the next batch).
class LazyCardList : public QScrollArea
{
    Q_OBJECT
public:
    // Makes the card of one index; the list owns what it returns.
    using Factory = std::function<QWidget *(int index)>;
    // Cards built at once, and each time the end comes within a view's height.
    static constexpr int Batch = 20;

    explicit LazyCardList(const QString &objectName, QWidget *parent = nullptr);

    // Cards are centred and at most this wide.
    void setMaximumCardWidth(int width);
    // Drops every card, then offers `count` cards made by `make`.
    void reset(int count, Factory make);

    int count() const { return count_; }
    int builtCount() const { return int(cards_.size()); }
    // The card of an index, nullptr while it is not built.
    QWidget *cardAt(int index) const;
    // Builds the cards up to `index` included.
    void buildUpTo(int index);

protected:
    bool event(QEvent *event) override;

private:
    void buildMoreIfNear();

    QWidget *column_;
    QVBoxLayout *layout_;
    std::vector<QWidget *> cards_;
    int count_ = 0;
    Factory make_;
};
