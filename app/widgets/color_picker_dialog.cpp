/*
 * Lets the user set a colour by hue, saturation and value, by hexadecimal code or by a fixed
 * swatch. HsvColorPicker holds the state; its plane and hue bar paint from it and send mouse
 * positions back to it. Each change ends in colorChanged, which the dialog uses to update the
 * preview and the hex field. A colour given as such is kept exactly, while a drag on the plane or
 * bar replaces it with one computed from the three components. The dialog's coroutine reads the
 * picker once accepted.
 */
#include "widgets/color_picker_dialog.h"

#include "services/colors.h"
#include "widgets/accessibility.h"
#include "widgets/color_palette_dialog.h"
#include "widgets/kit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Each channel is scaled to 0-255, rounded, bounded and padded to two digits: 0.5 gives 127.5,
// then 128, then "80". Alpha goes in front, so opaque blue reads "#FF2196F3" when it is written.
QString hexColorText(const QColor &color, bool withAlpha)
{
    const QColor c = color.toRgb();
    auto channel = [](float f) {
        return QStringLiteral("%1").arg(qBound(0, qRound(f * 255.0), 255), 2, 16, QLatin1Char('0'));
    };
    QString out = QStringLiteral("#");
    if (withAlpha) out += channel(c.alphaF());
    out += channel(c.redF()) + channel(c.greenF()) + channel(c.blueF());
    return out.toUpper();
}

namespace {
// Shared by the plane and the hue bar so that their edges line up.
constexpr int PickerWidth = 300;

// A white ring with a thin dark one around it stays visible on both light and dark colours.
void drawMarker(QPainter &p, const QPointF &at, const QColor &fill)
{
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(fill);
    p.drawEllipse(at, 9, 9);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 10.5, 10.5);
}
} // namespace

// Saturation grows to the right, value upwards.
class SvPlane : public QWidget
{
public:
    explicit SvPlane(HsvColorPicker *picker) : QWidget(picker), picker_(picker)
    {
        setObjectName(QStringLiteral("colorPicker.plane"));
        setFixedSize(PickerWidth, 190);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(r, 10, 10);
        p.setClipPath(shape);
        // Three layers make the plane: the pure hue, white fading out to the right, then black
        // growing downwards. Black has to come last, so that the bottom edge is black at every
        // saturation.
        p.fillRect(r, QColor::fromHsvF(float(picker_->hue_), 1, 1));
        QLinearGradient white(r.topLeft(), r.topRight());
        white.setColorAt(0, Qt::white);
        white.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(r, white);
        QLinearGradient black(r.topLeft(), r.bottomLeft());
        black.setColorAt(0, QColor(0, 0, 0, 0));
        black.setColorAt(1, Qt::black);
        p.fillRect(r, black);
        p.setClipping(false);
        // The inverse of pick, with the same one-pixel margin: on the 298 by 188 area, saturation
        // 0.5 and value 0.75 put the marker at x 150, y 48.
        const QPointF at(r.left() + picker_->saturation_ * r.width(),
                         r.top() + (1 - picker_->value_) * r.height());
        drawMarker(p, at, picker_->color());
    }
    void mousePressEvent(QMouseEvent *e) override { pick(e->position()); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton) pick(e->position());
    }

private:
    // A drag may leave the widget while the button is held; clamping then keeps the marker on the
    // nearest edge.
    void pick(const QPointF &pos)
    {
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        picker_->setSaturationValue(std::clamp((pos.x() - r.left()) / r.width(), 0.0, 1.0),
                                    std::clamp(1 - (pos.y() - r.top()) / r.height(), 0.0, 1.0));
    }
    HsvColorPicker *picker_;
};

class HueBar : public QWidget
{
public:
    explicit HueBar(HsvColorPicker *picker) : QWidget(picker), picker_(picker)
    {
        setObjectName(QStringLiteral("colorPicker.hueBar"));
        setFixedSize(PickerWidth, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 4, -1, -4);
        QLinearGradient g(r.topLeft(), r.topRight());
        // Seven stops, 60 degrees apart: stop 2 is hue 1/3, green. The last one reuses hue 0,
        // since the circle closes on red.
        for (int i = 0; i <= 6; ++i)
            g.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0 : i / 6.f, 1, 1));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        drawMarker(p, QPointF(r.left() + picker_->hue_ * r.width(), height() / 2.0),
                   QColor::fromHsvF(float(picker_->hue_), 1, 1));
    }
    void mousePressEvent(QMouseEvent *e) override { pick(e->position()); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton) pick(e->position());
    }

private:
    void pick(const QPointF &pos)
    {
        const QRectF r = QRectF(rect()).adjusted(1, 0, -1, 0);
        // Hue 1 is the same red as hue 0. Stopping just short of it lets the marker rest at the
        // right end without a full turn.
        picker_->setHue(std::clamp((pos.x() - r.left()) / r.width(), 0.0, 0.9999));
    }
    HsvColorPicker *picker_;
};

HsvColorPicker::HsvColorPicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("colorPicker.hsv"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    plane_ = new SvPlane(this);
    hueBar_ = new HueBar(this);
    layout->addWidget(plane_);
    layout->addWidget(hueBar_);
    // Has to follow the creation of the plane and the bar, because pickColor updates both.
    setColor(DefaultPrimary);
}

void HsvColorPicker::setColor(const QColor &color)
{
    initial_ = color.toRgb();
    initial_.setAlpha(255);
    pickColor(initial_);
}

// Keeps the colour itself next to its three components, as converting to HSV and back could shift
// a channel. A typed code therefore reads back unchanged until the plane or the bar is used.
void HsvColorPicker::pickColor(const QColor &color)
{
    exact_ = color.toRgb();
    exact_.setAlpha(255);
    const QColor hsv = exact_.toHsv();
    // Greys have no hue of their own; keep the bar where it was.
    if (hsv.hsvHueF() >= 0) hue_ = hsv.hsvHueF();
    saturation_ = hsv.hsvSaturationF();
    value_ = hsv.valueF();
    plane_->update();
    hueBar_->update();
    emit colorChanged(exact_);
}

// The exact colour wins while it is valid; otherwise the components decide.
QColor HsvColorPicker::color() const
{
    if (exact_.isValid()) return exact_;
    return QColor::fromHsvF(float(hue_), float(saturation_), float(value_)).toRgb();
}

void HsvColorPicker::setSaturationValue(double saturation, double value)
{
    saturation_ = std::clamp(saturation, 0.0, 1.0);
    value_ = std::clamp(value, 0.0, 1.0);
    changed();
}

void HsvColorPicker::setHue(double hue)
{
    hue_ = std::clamp(hue, 0.0, 1.0);
    changed();
}

// exact_ is invalidated first, or color() would go on returning the colour from before the drag.
void HsvColorPicker::changed()
{
    exact_ = QColor();
    plane_->update();
    hueBar_->update();
    emit colorChanged(color());
}

namespace {

// The old colour on the left, the new one on the right.
class ComparePreview : public QWidget
{
public:
    ComparePreview(QWidget *parent) : QWidget(parent) { setFixedSize(88, 40); }
    void set(const QColor &before, const QColor &after)
    {
        before_ = before;
        after_ = after;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(r, 10, 10);
        // The clip gives the two square halves their rounded outer corners. It is lifted before
        // the outline, whose outer half would otherwise be cut away.
        p.setClipPath(shape);
        p.fillRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()), before_);
        p.fillRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()), after_);
        p.setClipping(false);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.15);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

private:
    QColor before_, after_;
};

// A small square of a fixed colour: one click takes it.
class QuickSwatch : public QToolButton
{
public:
    QuickSwatch(const QColor &color, QWidget *parent) : QToolButton(parent), color_(color)
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        setToolTip(hexColorText(color));
        nameAfterToolTip(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(underMouse() ? QPen(palette().color(QPalette::WindowText), 1.5) : Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 6, 6);
    }

private:
    QColor color_;
};

} // namespace

QCoro::Task<std::optional<QColor>> pickColor(QWidget *parent, QColor initial, QString title)
{
    QPointer<KitDialog> dialog = new KitDialog(parent, QStringLiteral("colorPicker"), title);
    auto *picker = new HsvColorPicker(dialog);
    // Nothing is connected to the picker yet, so the signal this emits reaches no one; the
    // explicit sync further down fills the preview and the text.
    picker->setColor(initial.isValid() ? initial : DefaultPrimary);
    dialog->body()->addWidget(picker, 0, Qt::AlignHCenter);

    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    auto *preview = new ComparePreview(dialog);
    preview->setObjectName(QStringLiteral("colorPicker.preview"));
    auto *hex = new QLineEdit(dialog);
    hex->setObjectName(QStringLiteral("colorPicker.hex"));
    // Room for "#" and eight digits.
    hex->setMaxLength(9);
    hex->setToolTip(QStringLiteral("Code hexadécimal, par exemple #1E88E5"));
    setInputLabel(hex, QStringLiteral("Code hexadécimal"));
    row->addWidget(preview);
    row->addWidget(hex, 1);
    dialog->body()->addLayout(row);

    auto *quick = new QGridLayout();
    quick->setSpacing(2);
    const QList<QColor> &fixed = paletteColors();
    for (int i = 0; i < fixed.size(); ++i) {
        auto *swatch = new QuickSwatch(fixed[i], dialog);
        swatch->setObjectName(QStringLiteral("colorPicker.swatch%1").arg(i));
        QObject::connect(swatch, &QToolButton::clicked, picker,
                         [picker, c = fixed[i]] { picker->pickColor(c); });
        // Rows of ten: swatch 13 sits in row 1, column 3, counted from zero.
        quick->addWidget(swatch, i / 10, i % 10);
    }
    dialog->body()->addLayout(quick);

    // Read back from the picker, so that the left half of the preview shows the opaque colour it
    // really started with.
    const QColor before = picker->color();
    // While the user types, the text is his: the picker follows it, not the reverse.
    auto typing = std::make_shared<bool>(false);
    // setText does not raise textEdited, so writing the code here cannot loop back into the
    // picker. The shared flag covers the other direction.
    auto sync = [preview, hex, before, typing](const QColor &c) {
        preview->set(before, c);
        if (!*typing) hex->setText(hexColorText(c));
    };
    QObject::connect(picker, &HsvColorPicker::colorChanged, dialog, sync);
    // Typing a full hex code moves the picker there; anything else waits.
    QObject::connect(hex, &QLineEdit::textEdited, picker, [picker, typing](const QString &text) {
        if (const auto c = parseHexColor(text)) {
            *typing = true;
            // colorChanged is delivered during this call, so the flag is needed only around it.
            // Without it, sync would rewrite the text and move the cursor under the user's typing.
            picker->pickColor(*c);
            *typing = false;
        }
    });
    // On Enter or loss of focus the text returns to the picker's colour, which replaces an
    // unfinished code and puts a valid one in its standard form.
    QObject::connect(hex, &QLineEdit::editingFinished, hex,
                     [hex, picker] { hex->setText(hexColorText(picker->color())); });
    sync(before);

    dialog->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    dialog->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);

    const int answer = co_await awaitAnswer(dialog);
    std::optional<QColor> result;
    // The picker is a child of the dialog, so its colour may be read only while the dialog still
    // exists.
    if (dialog && answer == QDialog::Accepted) result = picker->color();
    if (dialog) dialog->deleteLater();
    co_return result;
}
