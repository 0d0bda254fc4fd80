#pragma once

#include "services/errors.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>
#include <optional>

// The file could not be written; the message is the system's reason.
class IcsSaveError : public KelumoError
{
public:
    using KelumoError::KelumoError;
};

// Asks where to save an exported calendar (the downloads folder and
// icsFileName(name, from, to) proposed) and writes it there whole, or not at
// all. The path written, or nothing when the user chose none.
QCoro::Task<std::optional<QString>> saveIcs(QByteArray bytes, QString name, QDate from, QDate to,
                                            QString filter);
