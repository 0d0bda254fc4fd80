/*
 * Turns an exception into text for the screen; noticeText builds on displayText and cuts the
 * prefix that service errors add.
 */
#include "services/errors.h"

QString displayText(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const KelumoError *>(&e)) return k->displayText();
    return QString::fromUtf8(e.what());
}

QString noticeText(const std::exception &e)
{
    QString text = displayText(e);
    static const QString prefix = QStringLiteral("Exception: ");
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0) text.remove(at, prefix.size());
    return text;
}
