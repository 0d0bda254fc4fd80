#pragma once

#include "widgets/icons.h"

#include <QAbstractButton>
#include <optional>

// A small rounded label. Three uses: a badge ("Facturé", a balance with a
// ticket icon), a filter or choice chip that toggles (checkable), and a chip
// drawn in a colour of its own (exercise categories).
class Chip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Chip(const QString &text, const QString &objectName = QStringLiteral("chip"),
                  QWidget *parent = nullptr);

    // An icon before the text (a ticket for a balance); none for none.
    void setLeadingIcon(std::optional<Icon> icon);
    // The old road, by icon file name, for the screens that still pass names.
    void setIconName(const QString &name) { setLeadingIcon(icons::fromName(name)); }
    // A colour of its own: background at 25 % opacity, border and selected fill
    // in the colour, text white or black by its brightness. None: theme colours.
    void setColor(const std::optional<QColor> &color);
    // Badges only show; filter chips toggle when clicked.
    void setInteractive(bool interactive);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Whether text on this colour reads better in white than in black.
    static bool prefersLightText(const QColor &background);

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    std::optional<Icon> icon_;
    std::optional<QColor> color_;
    bool interactive_ = false;
};
