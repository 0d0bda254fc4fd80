/*
 * Turns an appointment into a look, and a look into pixels: the box first, then the icons, then
 * the text. Each icon narrows the text area, so the text is broken into lines last, for the width
 * that remains. The painter's state is saved before the drawing and restored after it, and nothing
 * is kept between two calls.
 */
#include "calendar/calendar_painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

CalendarAppointmentLook defaultAppointmentLook(const CalendarAppointment &appointment,
                                               const QColor &fallbackBackground,
                                               const QColor &fallbackForeground)
{
    CalendarAppointmentLook look;
    look.background = appointment.background.isValid() ? appointment.background : fallbackBackground;
    look.foreground = appointment.foreground.isValid() ? appointment.foreground : fallbackForeground;
    look.text = appointment.subject;
    return look;
}

QStringList calendarTextLines(const QString &text, const QFontMetrics &metrics, int width, int maxLines)
{
    QStringList lines;
    if (width <= 0 || maxLines <= 0) return lines;
    // simplified() turns line breaks and tabs into single spaces, so a subject typed on two lines
    // flows as one.
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString line;
    int index = 0;
    for (; index < words.size(); ++index) {
        const QString candidate = line.isEmpty() ? words[index] : line + QLatin1Char(' ') + words[index];
        // The first word of a line is taken even when it is wider than the line; without that it
        // would never be placed. It is cut with an ellipsis when the line is stored.
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        // The line being filled is already the last one allowed. Stopping here leaves index on the
        // first word that did not fit, which tells the code below that text remains.
        if (lines.size() + 1 == maxLines) break;
        lines.append(metrics.elidedText(line, Qt::ElideRight, width));
        line = words[index];
    }
    if (line.isEmpty()) return lines;
    // The remaining words are joined to the line before it is cut, so the ellipsis falls where the
    // width ends, even inside a word, and not after the last whole word.
    if (index < words.size()) // more words than lines: the last line says so
        line = metrics.elidedText(line + QStringLiteral(" ") +
                                      QStringList(words.mid(index)).join(QLatin1Char(' ')),
                                  Qt::ElideRight, width);
    else
        line = metrics.elidedText(line, Qt::ElideRight, width);
    lines.append(line);
    return lines;
}

void drawCalendarAppointment(QPainter &painter, const CalendarCell &cell, const CalendarAppointmentLook &look)
{
    // Half a pixel in on each side, so that a one-pixel border falls on whole pixels and stays
    // inside the cell.
    const QRectF box = cell.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (box.width() < 1 || box.height() < 1) return;
    painter.save();
    painter.setOpacity(painter.opacity() * look.opacity * (cell.ghost ? 0.6 : 1.0));
    painter.setPen(look.border.isValid() ? QPen(look.border, 1) : Qt::NoPen);
    painter.setBrush(look.background);
    if (box.width() > 6 && box.height() > 6)
        painter.drawRoundedRect(box, 3, 3);
    else
        painter.drawRect(box);
    // This replaces the opacity of the box: the icons and the text do not fade with look.opacity.
    painter.setOpacity(cell.ghost ? 0.8 : 1.0);
    const int iconSize = 12;
    const bool roomForIcons = box.width() > 2 * iconSize + 8 && box.height() > iconSize + 2;
    // A one-line bar keeps its whole height for the text.
    QRectF textBox = cell.compact ? box.adjusted(4, 0, -4, 0) : box.adjusted(4, 2, -4, -2);
    if (roomForIcons && !look.topLeftIcon.isNull()) {
        look.topLeftIcon.paint(&painter, QRect(int(box.left() + 2), int(box.top() + 2), iconSize, iconSize));
        textBox.setLeft(textBox.left() + iconSize + 2);
    }
    if (roomForIcons && !look.topRightIcon.isNull()) {
        look.topRightIcon.paint(
            &painter, QRect(int(box.right() - iconSize - 2), int(box.top() + 2), iconSize, iconSize));
        textBox.setRight(textBox.right() - iconSize - 2);
    }
    const QFontMetrics metrics = painter.fontMetrics();
    if (textBox.width() >= 12 && textBox.height() >= (cell.compact ? 10 : metrics.height() - 4)) {
        // A box lower than one line still gets a line, since the test above lets in slightly less
        // than the font's height.
        const int fitting = std::max(1, int(textBox.height()) / metrics.lineSpacing());
        const int lineCount = cell.compact ? 1 : std::min(look.maxLines, fitting);
        QFont font = painter.font();
        font.setStrikeOut(look.struckThrough);
        painter.setFont(font);
        painter.setPen(look.foreground);
        const QStringList lines = calendarTextLines(look.text, metrics, int(textBox.width()), lineCount);
        qreal y = cell.compact ? textBox.center().y() - metrics.height() / 2.0 : textBox.top();
        for (const QString &line : lines) {
            painter.drawText(QRectF(textBox.left(), y, textBox.width(), metrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += metrics.lineSpacing();
        }
    }
    painter.restore();
}
