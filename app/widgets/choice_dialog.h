#pragma once

#include "widgets/choice_list.h"

#include <QCoro/QCoroTask>
#include <optional>

// Asks the user to pick one entry of a list ("Choisir une société"). A click
// on an entry answers at once; "Annuler", Escape or closing answers nothing.
// Long lists get a filter field. The dialog is named "choiceDialog", its list
// "choiceDialog.list" and its button "choiceDialog.cancel".
QCoro::Task<std::optional<QVariant>> chooseFromList(QWidget *parent, QString title, QList<Choice> choices,
                                                    QString cancelLabel = QStringLiteral("Annuler"));
