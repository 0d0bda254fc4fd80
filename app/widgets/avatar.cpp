/*
 * Paints a fixed-size picture in one of three forms, chosen anew at each repaint: the image, else
 * the initials, else a person icon. The setters only store their value and request a repaint, so
 * they can be called in any order, and clearing the image brings back the initials already set.
 */
#include "widgets/avatar.h"

#include "widgets/chip.h"
#include "widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

Avatar::Avatar(int diameter, const QString &objectName, QWidget *parent)
    : QWidget(parent), diameter_(diameter)
{
    setObjectName(objectName);
    setFixedSize(diameter, diameter);
}

// Empty or undecodable bytes also drop the previous image, so an old picture does not remain after
// a failed load.
bool Avatar::setImageData(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes)) {
        clearImage();
        return false;
    }
    setImage(image);
    return true;
}

void Avatar::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void Avatar::clearImage()
{
    image_ = QImage();
    update();
}

void Avatar::setName(const QString &name)
{
    initials_ = initialsOf(name);
    update();
}

// An invalid colour is accepted and means the palette's highlight, looked up at paint time.
void Avatar::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void Avatar::setRounded(bool rounded)
{
    rounded_ = rounded;
    update();
}

// Takes the first letter or digit of each word, up to two, and skips words that have none: "(Jean)
// - Dupont Martin" gives "JD".
QString Avatar::initialsOf(const QString &name)
{
    QString out;
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const auto letter =
            std::find_if(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (letter == word.end()) continue;
        out += letter->toUpper();
        if (out.size() == 2) break;
    }
    return out;
}

void Avatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half a pixel so that the 1px ring, centred on the outline, stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    if (rounded_)
        clip.addRoundedRect(r, r.width() * 0.22, r.height() * 0.22);
    else
        clip.addEllipse(r);
    const QPalette pal = palette();

    if (!image_.isNull()) {
        // Cover the shape, cropping the longer side, as photos are framed.
        p.setClipPath(clip);
        // Scaled in device pixels to stay sharp. At ratio 2, a 200x100 image in a 48px avatar
        // becomes 192x96, shown as 96x48 from x = -24, so 24px are cut on each side.
        const QImage scaled = image_.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation);
        const QSizeF shown = QSizeF(scaled.size()) / devicePixelRatioF();
        p.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
                    scaled);
        // With the clip still on, the outer half of the ring would be cut away.
        p.setClipping(false);
        QColor ring = pal.color(QPalette::WindowText);
        ring.setAlphaF(0.08);
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
        return;
    }

    const QColor base = color_.isValid() ? color_ : pal.color(QPalette::Highlight);
    if (!initials_.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawPath(clip);
        QFont f = font();
        // 48 gives 18px letters; the floor of 10 keeps small avatars readable.
        f.setPixelSize(std::max(10, int(diameter_ * 0.38)));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Chip::prefersLightText(base) ? Qt::white : QColor(0x1b, 0x1b, 0x1f));
        p.drawText(rect(), Qt::AlignCenter, initials_);
        return;
    }
    QColor soft = base;
    soft.setAlphaF(0.14);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawPath(clip);
    // A 48px avatar gets a 26px icon, 11px from each edge.
    const int iconSize = int(diameter_ * 0.56);
    icons::themed(Icon::Person, base, iconSize)
        .paint(&p, QRect((width() - iconSize) / 2, (height() - iconSize) / 2, iconSize, iconSize));
}
