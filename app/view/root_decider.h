#pragma once

#include "services/auth_service.h"
#include "widgets/screen.h"

#include <QCoro/QCoroTask>

// First screen: a spinner while the stored token is read, then the home
// screen when there is one, the login screen otherwise.
class RootDecider : public Screen
{
    Q_OBJECT
public:
    explicit RootDecider(QWidget *parent = nullptr);

protected:
    QCoro::Task<> opened() override;

private:
    AuthService auth_;
};
