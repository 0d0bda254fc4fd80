#pragma once

#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

// Asks a yes/no question in a small dialog and gives true when confirmed.
// The dialog is awaited, not exec()-ed, so the event loop never nests.
QCoro::Task<bool> confirm(QWidget *parent, QString title, QString text,
                          QString confirmLabel = QStringLiteral("Confirmer"),
                          QString cancelLabel = QStringLiteral("Annuler"));
