/*
 * Proposes a file name, waits for the user's choice and writes the bytes there.
 */
#include "calendar/ics_export.h"

#include "calendar/ics_writer.h"
#include "platform/platform.h"

#include <QSaveFile>

QCoro::Task<std::optional<QString>> saveIcs(QByteArray bytes, QString name, QDate from, QDate to,
                                            QString filter)
{
    const QString suggested = platform::folders().saveDir() + u'/' + icsFileName(name, from, to);
    const std::optional<QString> chosen = co_await platform::fileSelector().saveFileName(suggested, filter);
    if (!chosen || chosen->isEmpty()) co_return std::nullopt;
    QSaveFile file(*chosen);
    // The bytes go to a temporary file that replaces the chosen one only at commit(), so a failure
    // leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IcsSaveError(file.errorString());
    co_return *chosen;
}
