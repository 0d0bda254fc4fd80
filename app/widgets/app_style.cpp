/*
 * Turns a colour scheme into the two things Qt needs to draw the application: a palette and a
 * style sheet. The sheet is a fixed template whose @names are replaced by the scheme's colours or
 * by shades derived from them. Widgets reach its rules through their class, object name or dynamic
 * properties, and the role functions write the "role" property those selectors test. The
 * template's selectors and the role strings must therefore change together.
 */
#include "widgets/app_style.h"

#include <QWidget>

namespace {
// Gives "#rrggbb" and drops any alpha; translucent shades go through rgba instead.
QString hex(const QColor &c)
{
    return c.name(QColor::HexRgb);
}
// Alpha is a share from 0 to 1: CautionColor at 0.10 gives "rgba(230, 81, 0, 0.1)". The number is
// written with a decimal point whatever the user's locale, as a style sheet needs.
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

// Each colour is set without naming a colour group, so it applies to active, inactive and disabled
// widgets alike. A widget painting itself from this palette gets no greyed text when disabled; the
// disabled looks are in the style sheet.
QPalette paletteFor(const ColorScheme &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    // Input backgrounds stay white for every scheme, as in the style sheet's field rules.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainer);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::Mid, s.outline);
    // Tooltips swap the surface pair, background for text, to stand out from the window; the
    // QToolTip rule in the style sheet makes the same swap.
    p.setColor(QPalette::ToolTipBase, s.onSurface);
    p.setColor(QPalette::ToolTipText, s.surface);
    return p;
}

// Works in two steps: the template is copied, then each @name in it is replaced over the whole
// text. A name used in the template but absent from the table below would stay in the sheet as it
// is, leaving that declaration without a valid colour.
QString styleSheetFor(const ColorScheme &s)
{
    // The raw string ends at the first closing parenthesis followed by a double quote, so the
    // rules must not contain that pair. Where a field's border grows from 1px to 2px, its padding
    // shrinks by 1px to keep the text still: 1 + 8 equals 2 + 7 vertically, and 1 + 12 equals 2 +
    // 11 horizontally. Colours written out as numbers, such as the dark text on white fields, do
    // not follow the scheme. The image paths are Qt resources, which must be built into the
    // program under those names.
    QString css = QStringLiteral(R"(
QWidget { font-size: 10.5pt; }
QMainWindow, NavigationStack, Screen { background: @surface; color: @onSurface; }
QLabel { color: @onSurface; background: transparent; }
#titleBar { background: @surface; border-bottom: 1px solid @outlineVariant; }
#screenTitle { font-size: 15pt; font-weight: 600; }
#screenTitleDetail { font-size: 12pt; color: @onSurfaceVariant; }
#dialogTitle { font-size: 13pt; font-weight: 600; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QComboBox {
  background: white; color: #1b1b1f; border: 1px solid @outlineVariant; border-radius: 10px;
  padding: 8px 12px; selection-background-color: @primary; selection-color: @onPrimary;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 2px solid @primary; padding: 7px 11px; }
QLineEdit[invalid="true"] { border: 2px solid @error; padding: 7px 11px; }
QLabel[role="fieldError"] { color: @error; font-size: 9pt; }
QLabel[role="fieldLabel"] { color: @onSurfaceVariant; font-size: 8.5pt; font-weight: 700; letter-spacing: 1px; }
QLabel[role="muted"] { color: @onSurfaceVariant; }
QLabel[role="hint"] { color: @onSurfaceVariant; font-size: 9pt; }
QLabel[role="sectionTitle"] { font-weight: 700; margin-top: 12px; }
QLabel[role="warning"] {
  background: #FFF3E0; color: #8A4B00; border: 1px solid #FFB74D; border-radius: 8px; padding: 10px 12px;
}
QPushButton {
  background: @surfaceContainer; color: @onSurface; border: 1px solid @outlineVariant;
  border-radius: 10px; padding: 8px 18px;
}
QPushButton:hover { background: @surfaceVariant; }
QPushButton:disabled { color: @outline; }
QPushButton[kind="primary"] { background: @primary; color: @onPrimary; border: none; font-weight: 600; }
QPushButton[kind="primary"]:hover { background: @primaryHover; }
QPushButton[kind="primary"]:disabled { background: @primaryDisabled; color: @onPrimary; }
QPushButton[kind="text"] { background: transparent; border: none; color: @primary; padding: 4px 6px; }
QPushButton[kind="text"]:hover { text-decoration: underline; }
QToolButton { border: none; border-radius: 8px; padding: 6px; color: @onSurface; }
QToolButton:hover { background: @surfaceVariant; }
QFrame[role="card"] { background: @cardBackground; border: 1px solid @outlineVariant; border-radius: 18px; }
QProgressBar#busyBar { border: none; background: @primaryContainer; }
QProgressBar#busyBar::chunk { background: @primary; }
QLabel#notice {
  background: #323036; color: #f4eff4; border-radius: 10px; padding: 12px 18px; font-size: 10.5pt;
}
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QDialog { background: @surface; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border-radius: 5px; border: 2px solid @outline; background: white; }
QCheckBox::indicator:checked { border: 2px solid @primary; background: @primary; image: url(:/icons/check-on-primary.svg); }
QCheckBox::indicator:disabled { border-color: @outlineVariant; background: @surfaceContainer; }
QCheckBox::indicator:checked:disabled { border-color: @outline; background: @outline; image: url(:/icons/check-on-primary.svg); }
QLineEdit:read-only, QLineEdit:disabled, QComboBox:disabled { background: @surfaceContainer; color: @onSurfaceVariant; }
QComboBox { padding-right: 34px; combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 32px; subcontrol-origin: padding; subcontrol-position: center right; }
QComboBox::down-arrow { image: url(:/icons/combo-arrow.svg); width: 18px; height: 18px; }
QComboBox QAbstractItemView {
  background: white; color: #1b1b1f; border: 1px solid @outlineVariant; outline: 0;
  selection-background-color: @primaryContainer; selection-color: #1b1b1f;
}
QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 10px; }
QToolButton[role="fieldButton"] { background: white; border: 1px solid @outlineVariant; border-radius: 10px; padding: 8px; }
QToolButton[role="fieldButton"]:hover { background: @primaryContainer; }
QPushButton[role="pickerField"] {
  background: white; color: #1b1b1f; border: 1px solid @outlineVariant; border-radius: 10px;
  padding: 8px 12px; text-align: left;
}
QPushButton[role="pickerField"][empty="true"] { color: @onSurfaceVariant; }
QPushButton[role="pickerField"]:hover { border: 1px solid @primary; background: white; }
QPushButton[role="pickerField"]:disabled { background: @surfaceContainer; color: @outline; }
QPushButton[role="timeCell"] { padding: 0; border-radius: 8px; border: none; background: @surfaceContainer; }
QPushButton[role="timeCell"]:hover { background: @primaryContainer; }
QPushButton[role="timeCell"]:checked { background: @primary; color: @onPrimary; font-weight: 600; }
QTimeEdit[role="timeDisplay"] { font-size: 26pt; font-weight: 600; padding: 6px; }
QLabel[role="pickerHeadline"] { font-size: 14pt; font-weight: 600; color: @primary; }
QFrame[role="tableCard"] { background: @cardBackground; border: 1px solid @outlineVariant; border-radius: 14px; }
DataTable QTableView { background: transparent; border: none; color: @onSurface; }
DataTable QHeaderView { background: transparent; border: none; }
DataTable QHeaderView::section {
  background: transparent; color: @onSurfaceVariant; font-weight: 600; border: none;
  border-bottom: 1px solid @outlineVariant; padding: 0 15px;
}
DataTable QHeaderView::section:hover { color: @onSurface; }
QFrame[role="statCard"] { background: @cardBackground; border: 1px solid @outlineVariant; border-radius: 16px; }
QLabel[role="statValue"] { font-size: 20pt; font-weight: 700; }
QLabel[role="cardTitle"] { font-size: 13pt; font-weight: 700; }
QLabel[role="stateText"] { color: @onSurfaceVariant; font-size: 11.5pt; }
ErrorState QLabel[role="stateText"] { color: @error; }
QListWidget[role="choiceList"] {
  background: white; color: #1b1b1f; border: 1px solid @outlineVariant; border-radius: 10px; padding: 4px; outline: 0;
}
QListWidget[role="choiceList"]::item { padding: 0 10px; border-radius: 8px; }
QListWidget[role="choiceList"]::item:hover, QListWidget[role="choiceList"]::item:selected {
  background: @primaryContainer; color: #1b1b1f;
}
QFrame[role="statusInfo"] { background: @primaryTint; border-radius: 12px; }
QFrame[role="statusCaution"] { background: @cautionTint; border-radius: 12px; }
QFrame[role="statusError"] { background: @errorTint; border-radius: 12px; }
QFrame[role="statusInfo"] QLabel { color: @primary; font-weight: 600; }
QFrame[role="statusCaution"] QLabel { color: @caution; font-weight: 600; }
QFrame[role="statusError"] QLabel { color: @error; font-weight: 600; }
QFrame[role="tintedRow"] { background: @cautionTint; border-radius: 10px; }
QFrame[role="divider"] { background: @outlineVariant; border: none; min-height: 1px; max-height: 1px; }
QPushButton[kind="success"] { background: @success; color: white; border: none; font-weight: 600; }
QPushButton[kind="danger"] { background: @error; color: white; border: none; font-weight: 600; }
QPushButton[kind="success"]:disabled, QPushButton[kind="danger"]:disabled { background: @outlineVariant; color: @outline; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: @surface; }
QCalendarWidget QToolButton { color: @onSurface; font-weight: 600; padding: 4px 10px; }
QCalendarWidget QToolButton::menu-indicator { image: none; }
QCalendarWidget QToolButton#qt_calendar_prevmonth { qproperty-icon: url(:/icons/calendar-prev.svg); }
QCalendarWidget QToolButton#qt_calendar_nextmonth { qproperty-icon: url(:/icons/calendar-next.svg); }
QCalendarWidget QSpinBox { padding: 2px 6px; border-radius: 6px; }
QCalendarWidget QAbstractItemView {
  background: white; color: #1b1b1f; outline: 0; border-radius: 10px;
  selection-background-color: @primary; selection-color: @onPrimary;
}
QCalendarWidget QAbstractItemView:disabled { color: @outlineVariant; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle:vertical { background: @outlineVariant; border-radius: 3px; min-height: 32px; }
QScrollBar::handle:horizontal { background: @outlineVariant; border-radius: 3px; min-width: 32px; }
QScrollBar::handle:hover { background: @outline; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QToolTip { background: @onSurface; color: @surface; border: none; padding: 4px 8px; }
)");
    // Cards must stand out a little from the window. On a surface lighter than 240 of 255 they are
    // plain white; otherwise they are the surface brightened by 4%. A grey of 200, for instance,
    // gives cards of 208, and a lightness of exactly 240 still takes the brightened branch.
    const QColor card = s.surface.lightness() > 240 ? QColor(Qt::white) : s.surface.lighter(104);
    // The order of this table matters: replacement is plain text search, so a name that begins
    // with another must come before it. Were "@primary" handled first, "@primaryHover" would
    // become a colour followed by "Hover", which no longer parses. The same holds for
    // "@surfaceContainer" before "@surface", "@onSurfaceVariant" before "@onSurface",
    // "@outlineVariant" before "@outline", and the tints before "@caution" and "@error".
    // "@onPrimary" is free of this, since the "@" is part of the key and "@primary" does not occur
    // in it.
    const std::pair<const char *, QString> values[] = {
        {"@primaryHover", hex(s.primary.darker(110))},
        {"@primaryTint", rgba(s.primary, 0.10)},
        {"@cautionTint", rgba(CautionColor, 0.10)},
        {"@caution", hex(CautionColor)},
        {"@errorTint", rgba(s.error, 0.10)},
        {"@success", hex(SuccessColor)},
        {"@primaryDisabled", rgba(s.primary, 0.45)},
        {"@primaryContainer", hex(s.primaryContainer)},
        {"@primary", hex(s.primary)},
        {"@onPrimary", hex(s.onPrimary)},
        {"@surfaceContainer", hex(s.surfaceContainer)},
        {"@surfaceVariant", hex(s.surfaceVariant)},
        {"@surface", hex(s.surface)},
        {"@onSurfaceVariant", hex(s.onSurfaceVariant)},
        {"@onSurface", hex(s.onSurface)},
        {"@outlineVariant", hex(s.outlineVariant)},
        {"@outline", hex(s.outline)},
        {"@error", hex(s.error)},
        {"@cardBackground", hex(card)},
    };
    // The inserted values contain no "@", so a later pass cannot alter what an earlier one wrote.
    for (const auto &[key, value] : values)
        css.replace(QLatin1String(key), value);
    return css;
}

// The strings must match the template's role selectors letter for letter, case included; a
// mismatch raises no error and simply leaves the widget without its look. The switch has no
// default, which lets compilers warn when a new role is left out. The returned literals live as
// long as the program, so callers need not copy them.
const char *styleRoleName(StyleRole role)
{
    switch (role) {
    case StyleRole::Card:
        return "card";
    case StyleRole::FieldError:
        return "fieldError";
    case StyleRole::FieldLabel:
        return "fieldLabel";
    case StyleRole::Muted:
        return "muted";
    case StyleRole::Hint:
        return "hint";
    case StyleRole::SectionTitle:
        return "sectionTitle";
    case StyleRole::Warning:
        return "warning";
    case StyleRole::FieldButton:
        return "fieldButton";
    // The template also tests an "empty" property on this role, to grey the text of a field
    // without a value.
    case StyleRole::PickerField:
        return "pickerField";
    case StyleRole::PickerHeadline:
        return "pickerHeadline";
    case StyleRole::TimeCell:
        return "timeCell";
    case StyleRole::TimeDisplay:
        return "timeDisplay";
    case StyleRole::TableCard:
        return "tableCard";
    case StyleRole::StatCard:
        return "statCard";
    case StyleRole::StatValue:
        return "statValue";
    // Inside an ErrorState the same role takes the error colour, through a more specific selector.
    case StyleRole::StateText:
        return "stateText";
    case StyleRole::ChoiceList:
        return "choiceList";
    // The three status roles go on the frame; the text colour and weight reach the labels inside
    // it through descendant selectors.
    case StyleRole::StatusInfo:
        return "statusInfo";
    case StyleRole::StatusCaution:
        return "statusCaution";
    case StyleRole::StatusError:
        return "statusError";
    case StyleRole::TintedRow:
        return "tintedRow";
    case StyleRole::Divider:
        return "divider";
    case StyleRole::CardTitle:
        return "cardTitle";
    }
    // Reached only by a number cast to the enum, since every role has its case above.
    return "";
}

// Selectors also name a widget class, so a role works only on the right kind: Card needs a QFrame,
// TimeCell a QPushButton. Qt does not re-evaluate property selectors when a property changes, so
// set the role before the widget is first styled, or unpolish and polish it afterwards.
void setStyleRole(QWidget *widget, StyleRole role)
{
    widget->setProperty("role", QString::fromLatin1(styleRoleName(role)));
}

// The same value as SuccessColor, which fills the "success" buttons through "@success"; change
// both to keep marks and buttons alike.
QColor successColor()
{
    return QColor(0x2E, 0x7D, 0x32);
}

// Fixed, unlike the "danger" buttons, which take the scheme's own error colour and so may show a
// different red.
QColor dangerColor()
{
    return QColor(0xBA, 0x1A, 0x1A);
}
