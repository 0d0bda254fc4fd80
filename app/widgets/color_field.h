#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QToolButton;

// A colour kept as hexadecimal text: the text field with a swatch of the
// colour it reads as, and a picker button (tooltip "Nuancier"). The picker is
// the dialog "Choisir une couleur" (hue, saturation, value; "Annuler"/"OK"),
// or the palette of fixed colours; the colour taken is written back as
// "#RRGGBB" in upper case ("#AARRGGBB" when alpha is written).
class ColorField : public QWidget
{
    Q_OBJECT
public:
    enum class Picker { Hsv, Palette };
    using Reader = std::function<std::optional<QColor>(const QString &)>;

    // The text field is named objectName + ".text", the button objectName + ".picker".
    explicit ColorField(const QString &objectName = QStringLiteral("colorField"), QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // The colour the text reads as; none when it reads as no colour.
    std::optional<QColor> color() const;

    // How the text is read (screens differ); parseHexColor by default.
    void setReader(Reader reader);
    // Where the picker starts when the text reads as no colour (blue 0xFF2196F3 by default).
    void setFallbackColor(const QColor &color);
    void setDialogTitle(const QString &title);
    void setPickerToolTip(const QString &tip);
    // The picker button's icon takes the colour the text reads as (the
    // accent colour while it reads as none), as a second swatch.
    void setPickerTintedByColor(bool tinted);
    void setPicker(Picker picker) { picker_ = picker; }
    void setWritesAlpha(bool withAlpha) { withAlpha_ = withAlpha; }
    void setPlaceholderText(const QString &text);
    // Read-only: the text cannot be typed and the picker does not open.
    void setReadOnly(bool readOnly);

    QLineEdit *lineEdit() const { return edit_; }
    QToolButton *pickerButton() const { return button_; }

    // Opens the picker on the current colour and writes what the user takes.
    QCoro::Task<> openPicker();

signals:
    void textChanged(const QString &text);
    void colorPicked(const QColor &color);

protected:
    void changeEvent(QEvent *event) override;

private:
    void refreshSwatch();

    QLineEdit *edit_;
    QAction *swatch_;
    QToolButton *button_;
    Reader reader_;
    QColor fallback_;
    QString title_;
    Picker picker_ = Picker::Hsv;
    bool withAlpha_ = false;
    bool readOnly_ = false;
    bool picking_ = false;
    bool tintedByColor_ = false;
};
