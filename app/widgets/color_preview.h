#pragma once

#include <QColor>
#include <QLabel>
#include <optional>

// A text drawn in a background and a text colour, as a calendar will draw it
// (a coach's courses). A colour not given is the theme's; while neither is
// given the preview is hidden. It paints itself, so that the colours shown
// are the ones given whatever the style sheet says of labels.
class ColorPreview : public QLabel
{
    Q_OBJECT
public:
    ColorPreview(const QString &text, const QString &objectName, QWidget *parent = nullptr);

    void setColors(std::optional<QColor> background, std::optional<QColor> text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> background_;
    std::optional<QColor> text_;
};
