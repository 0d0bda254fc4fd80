#pragma once

#include "services/auth_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>

class QLabel;

// Who is signed in, the program's version and the state of the session token.
class ConnectionInfoScreen : public Screen
{
    Q_OBJECT
public:
    explicit ConnectionInfoScreen(QWidget *parent = nullptr);

    // The token as shown: never a character of it, only that it is there.
    static QString maskToken(const QString &token);

protected:
    QCoro::Task<> opened() override;

private:

    AuthService auth_;
    QLabel *user_;
    QLabel *version_;
    QLabel *token_;
};
