#pragma once

#include <QScrollArea>
#include <QTimer>
#include <functional>
#include <vector>

class QVBoxLayout;

// A scrolling column of cards that builds its cards as they come near the
// view. Opening a list of several hundred costs what a list of ten does, and
// the cards stay real widgets: each button takes the focus, speaks its name
// and answers the keyboard (moving the focus to the last card built scrolls,
// which builds the next ones). Cards are built ahead of the scrolling, a
// couple per turn of the event loop, so that no scroll step waits for a
// whole batch; only a jump to the very end builds a batch at once.
class LazyCardList : public QScrollArea
{
    Q_OBJECT
public:
    // Makes the card of one index; the list owns what it returns.
    using Factory = std::function<QWidget *(int index)>;
    // Cards built at once: on opening, and when the end of the cards built
    // shows in the view.
    static constexpr int Batch = 10;
    // Cards built per turn of the event loop while the end of the cards built
    // is less than two views' heights below the view.
    static constexpr int Chunk = 2;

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
    void buildAhead();

    QWidget *column_;
    QVBoxLayout *layout_;
    std::vector<QWidget *> cards_;
    int count_ = 0;
    Factory make_;
    QTimer *ahead_;
};
