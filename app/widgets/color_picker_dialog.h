#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QLineEdit;

// "#RRGGBB" (or "#AARRGGBB" with alpha) in upper case, each channel being its
// 0..1 value times 255, rounded: the form every colour picker writes.
QString hexColorText(const QColor &color, bool withAlpha = false);

// A hue/saturation/value picker without alpha: a saturation-value plane over a
// hue bar. Until the user moves something, color() is exactly the colour it
// was given, so opening and confirming changes nothing.
class HsvColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit HsvColorPicker(QWidget *parent = nullptr);

    // Starts on this colour (alpha dropped); it becomes the one to compare with.
    void setColor(const QColor &color);
    // Moves to this exact colour as a user's pick would (hex typed, fixed colour).
    void pickColor(const QColor &color);
    QColor color() const;
    QColor initialColor() const { return initial_; }

    // Picks as the user does: saturation and value from 0 to 1, hue from 0 to 1.
    void setSaturationValue(double saturation, double value);
    void setHue(double hue);

signals:
    void colorChanged(const QColor &color);

private:
    friend class SvPlane;
    friend class HueBar;
    void changed();

    QWidget *plane_;
    QWidget *hueBar_;
    QColor initial_;
    // The colour as given, kept exactly until the user moves the markers: the
    // trip through hue, saturation and value may shift a channel by one.
    QColor exact_;
    double hue_ = 0, saturation_ = 0, value_ = 0;
};

// The dialog "Choisir une couleur": the HSV picker, a preview of the old and
// new colour, the hex text (editable) and the fixed palette as quick picks;
// buttons "Annuler" and "OK". Answers the colour on "OK", nothing otherwise.
// Named "colorPicker", with "colorPicker.hsv", "colorPicker.hex",
// "colorPicker.swatch<i>", "colorPicker.ok" and "colorPicker.cancel".
QCoro::Task<std::optional<QColor>> pickColor(QWidget *parent, QColor initial,
                                             QString title = QStringLiteral("Choisir une couleur"));
