#pragma once

#include "widgets/icons.h"

#include <QFrame>

class QLabel;

// A line of status above a screen's content (the places of a course): an icon and a
// text in the colour of its tone, on a light tint of that colour.
class StatusBanner : public QFrame
{
    Q_OBJECT
public:
    enum class Tone { Info, Caution, Error };

    explicit StatusBanner(const QString &objectName, QWidget *parent = nullptr);

    void setStatus(Tone tone, Icon icon, const QString &text);
    Tone tone() const { return tone_; }
    Icon icon() const { return icon_; }
    QString text() const;
    // The colour of the tone: the accent, orange or the error colour.
    QColor toneColor() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshIcon();

    QLabel *icon_label_;
    QLabel *text_;
    Tone tone_ = Tone::Info;
    Icon icon_ = Icon::Info;
};
