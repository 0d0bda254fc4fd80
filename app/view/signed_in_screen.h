#pragma once

#include "services/auth_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>

class QLabel;

// Landing place after sign-in: says who is signed in and offers to sign out.
class SignedInScreen : public Screen
{
    Q_OBJECT
public:
    explicit SignedInScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<> load();
    QCoro::Task<> logout();

    AuthService auth_;
    QLabel *who_;
};
