#pragma once

#include <QString>
#include <exception>

// Base of every error the application raises on purpose. The text is kept as
// a QString (French, with accents); what() gives it back in UTF-8.
class KelumoError : public std::exception
{
public:
    explicit KelumoError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }
    // How the error reads when shown as it is.
    virtual QString displayText() const { return message_; }

private:
    QString message_;
    QByteArray utf8_;
};

// An error raised by a service, carrying the French message meant for the user.
// Its display form starts with "Exception: ", which screens strip before showing it.
class ServiceError : public KelumoError
{
public:
    using KelumoError::KelumoError;
    QString displayText() const override { return QStringLiteral("Exception: ") + message(); }
};

// A request that never got an HTTP answer: refused, reset, unknown host, TLS, time-out.
class TransportError : public KelumoError
{
public:
    enum class Kind { Timeout, Refused, HostNotFound, Closed, Tls, Other };
    TransportError(Kind kind, QString message) : KelumoError(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A body that is not the JSON a record expects.
class DecodeError : public KelumoError
{
public:
    using KelumoError::KelumoError;
};

// The display form of any exception: "Exception: message" for service errors,
// the error's own text otherwise.
QString displayText(const std::exception &e);

// The text a notice shows: the display form with its first "Exception: " removed.
QString noticeText(const std::exception &e);
