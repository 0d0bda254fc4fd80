/*
 * Ties a hex text field to a swatch inside it and a picker button beside it. The text is the only
 * store of the colour: it is read through the reader whenever the colour is needed, and a picked
 * colour is written back as text. Each text change therefore redraws the icons, whether it was
 * typed, set by the program or picked. Opening the picker is a coroutine that can outlast the
 * field, so it checks that the field still exists before touching it again.
 */
#include "widgets/color_field.h"

#include "services/colors.h"
#include "widgets/accessibility.h"
#include "widgets/color_palette_dialog.h"
#include "widgets/color_picker_dialog.h"
#include "widgets/icons.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// A disc of the colour, or an empty ring with a slash when there is none.
QIcon swatchIcon(const std::optional<QColor> &color, const QColor &outline)
{
    QIcon icon;
    // Drawn at 20 and 40 pixels for normal and high-density screens. The device pixel ratio keeps
    // the drawing coordinates at 20 by 20 in both passes.
    for (int scale : {1, 2}) {
        QPixmap pixmap(20 * scale, 20 * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(2, 2, 16, 16);
        QColor ring = outline;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 1));
        if (color) {
            p.setBrush(*color);
            p.drawEllipse(r);
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(r);
            p.drawLine(QPointF(5, 15), QPointF(15, 5));
        }
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ColorField::ColorField(const QString &objectName, QWidget *parent)
    : QWidget(parent), reader_([](const QString &t) { return parseHexColor(t); }), fallback_(DefaultPrimary),
      title_(QStringLiteral("Choisir une couleur"))
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(objectName + QStringLiteral(".text"));
    edit_->setPlaceholderText(QStringLiteral("#RRGGBB"));
    edit_->setMinimumWidth(120);
    edit_->setMinimumHeight(40);
    swatch_ = edit_->addAction(QIcon(), QLineEdit::LeadingPosition);
    swatch_->setObjectName(objectName + QStringLiteral(".swatch"));
    // The swatch opens the picker too: it says so like the picker button.
    swatch_->setToolTip(QStringLiteral("Nuancier"));
    connect(swatch_, &QAction::triggered, this, [this] { openPicker(); });
    // The icons are refreshed before the signal goes out, so listeners find the field already up
    // to date.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString &t) {
        refreshSwatch();
        emit textChanged(t);
    });
    button_ = new QToolButton(this);
    button_->setObjectName(objectName + QStringLiteral(".picker"));
    button_->setToolTip(QStringLiteral("Nuancier"));
    nameAfterToolTip(button_);
    button_->setProperty("role", "fieldButton");
    button_->setCursor(Qt::PointingHandCursor);
    button_->setIconSize({22, 22});
    button_->setFixedSize(40, 40);
    connect(button_, &QToolButton::clicked, this, [this] { openPicker(); });
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    nameFieldButtons(edit_);
    // A label given to the field (fieldLabel) names and focuses its text.
    setFocusProxy(edit_);
    // Needs both the swatch action and the button, so it comes after they are created.
    refreshSwatch();
}

QString ColorField::text() const
{
    return edit_->text();
}
void ColorField::setText(const QString &text)
{
    edit_->setText(text);
}
std::optional<QColor> ColorField::color() const
{
    return reader_(edit_->text());
}

void ColorField::setReader(Reader reader)
{
    // The same text may read as another colour, or as none, with the new reader.
    reader_ = std::move(reader);
    refreshSwatch();
}

void ColorField::setFallbackColor(const QColor &color)
{
    // Used at the next opening of the HSV picker only; the palette is given the empty colour and
    // chooses its own start.
    fallback_ = color;
}
void ColorField::setDialogTitle(const QString &title)
{
    title_ = title;
}
void ColorField::setPickerToolTip(const QString &tip)
{
    button_->setToolTip(tip);
    swatch_->setToolTip(tip);
}
void ColorField::setPickerTintedByColor(bool tinted)
{
    tintedByColor_ = tinted;
    refreshSwatch();
}
void ColorField::setPlaceholderText(const QString &text)
{
    edit_->setPlaceholderText(text);
}

void ColorField::setReadOnly(bool readOnly)
{
    // The swatch action stays enabled, so openPicker checks this flag itself; disabling the button
    // alone would leave a way in.
    readOnly_ = readOnly;
    edit_->setReadOnly(readOnly);
    button_->setEnabled(!readOnly);
}

QCoro::Task<> ColorField::openPicker()
{
    // The swatch and the button both lead here; picking_ keeps a second dialog from opening while
    // one is waiting.
    if (readOnly_ || !isEnabled() || picking_) co_return;
    // A field is not a screen: this runs outside any screen's work, and the
    // form holding the field may close while the dialog is open.
    QPointer self(this);
    picking_ = true;
    const std::optional<QColor> current = color();
    std::optional<QColor> taken;
    if (picker_ == Picker::Palette)
        taken = co_await pickPaletteColor(this, current, title_);
    else
        taken = co_await pickColor(this, current.value_or(fallback_), title_);
    // No member may be read or written before this test, since the field can be gone after the
    // wait.
    if (!self) co_return;
    // Reset before looking at the answer, so that a cancelled dialog does not block the next
    // opening.
    picking_ = false;
    if (!taken) co_return;
    // Writing the text first means that colorPicked listeners already read the new text. Picking
    // the colour already written raises no textChanged, but colorPicked is still sent.
    edit_->setText(hexColorText(*taken, withAlpha_));
    emit colorPicked(*taken);
}

void ColorField::changeEvent(QEvent *event)
{
    // The icons are pixmaps with theme colours painted in; they do not follow a new palette or
    // enabled state unless drawn again.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::EnabledChange)
        refreshSwatch();
}

// Redraws both icons from the current text. The swatch shows the colour or the slashed ring; the
// button takes the accent colour, a muted one when the field is disabled, or the colour itself
// when tinting is on.
void ColorField::refreshSwatch()
{
    const QColor ink = palette().color(QPalette::WindowText);
    const std::optional<QColor> current = reader_ ? reader_(edit_->text()) : std::nullopt;
    swatch_->setIcon(swatchIcon(current, ink));
    QColor tint = isEnabled() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
    if (tintedByColor_ && current && isEnabled()) {
        // Opaque, so that a see-through colour still leaves a button to press.
        tint = *current;
        tint.setAlpha(255);
    }
    button_->setIcon(icons::themed(Icon::Palette, tint));
}
