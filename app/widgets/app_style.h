#pragma once

#include "services/colors.h"

#include <QPalette>
#include <QString>

class QWidget;

// The look of the whole window for a colour scheme: a palette for the widgets
// that paint themselves, a style sheet for the rest.
QPalette paletteFor(const ColorScheme &scheme);
QString styleSheetFor(const ColorScheme &scheme);

// The looks the style sheet gives by a widget's "role" property: every role a
// widget takes is one of these, and each is styled in styleSheetFor, so that
// screens state what a widget is and never colour it themselves.
enum class StyleRole {
    Card,           // a raised frame around a group of fields
    FieldError,     // the message under a field that failed its rule
    FieldLabel,     // the small upper-case label of a field
    Muted,          // a secondary text
    Hint,           // a grey explanation under a field or a picture
    SectionTitle,   // a heading between groups of fields
    Warning,        // a banner saying why the form cannot be changed
    FieldButton,    // the square button beside a field (a colour picker)
    PickerField,    // a field-like button opening a picker
    PickerHeadline, // the value spelt out at the top of a picker
    TimeCell,       // an hour or a minute of the time picker
    TimeDisplay,    // the large time of the time picker
    TableCard,      // the frame around a data table
    StatCard,       // a statistic card
    StatValue,      // the figure of a statistic card
    StateText,      // the text of an empty or error state
    ChoiceList,     // the list of a choice dialog
    StatusInfo,     // a status line in the accent colour on a light tint of it
    StatusCaution,  // the same in orange: a limit reached
    StatusError,    // the same in the error colour: a limit passed
    TintedRow,      // a list row set apart (a request waiting for a decision)
    Divider,        // a thin line between the rows of a list
    CardTitle,      // the name heading a card of a list of cards
};
inline constexpr StyleRole AllStyleRoles[] = {
    StyleRole::Card,        StyleRole::FieldError,     StyleRole::FieldLabel,    StyleRole::Muted,
    StyleRole::Hint,        StyleRole::SectionTitle,   StyleRole::Warning,       StyleRole::FieldButton,
    StyleRole::PickerField, StyleRole::PickerHeadline, StyleRole::TimeCell,      StyleRole::TimeDisplay,
    StyleRole::TableCard,   StyleRole::StatCard,       StyleRole::StatValue,     StyleRole::StateText,
    StyleRole::ChoiceList,  StyleRole::StatusInfo,     StyleRole::StatusCaution, StyleRole::StatusError,
    StyleRole::TintedRow,   StyleRole::Divider,        StyleRole::CardTitle,
};
// Orange, for a limit reached; green, for an action that accepts.
inline const QColor CautionColor = QColor(0xE6, 0x51, 0x00);
inline const QColor SuccessColor = QColor(0x2E, 0x7D, 0x32);

// The property value of a role ("fieldError").
const char *styleRoleName(StyleRole role);
// Gives the widget the look of its role.
void setStyleRole(QWidget *widget, StyleRole role);

// Colours whose meaning holds whatever the company's theme: a thing done
// (a green check mark) and a thing refused or undone (a red cross).
QColor successColor();
QColor dangerColor();
