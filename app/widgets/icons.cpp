/*
 * Renders a named SVG resource as an icon in a single colour, at normal and double resolution.
 */
#include "widgets/icons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon icons::themed(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        QSvgRenderer(QStringLiteral(":/icons/%1.svg").arg(name)).render(&p);
        // SourceIn keeps the drawing's transparency and replaces its colours, so only the shape of
        // the SVG matters.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
        p.end();
        // Set after painting, so the fill above covers the full pixel size.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}
