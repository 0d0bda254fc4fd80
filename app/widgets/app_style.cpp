#include "widgets/app_style.h"

namespace {
QString hex(const QColor &c) { return c.name(QColor::HexRgb); }
QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}
} // namespace

QPalette paletteFor(const ColorScheme &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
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
    p.setColor(QPalette::ToolTipBase, s.onSurface);
    p.setColor(QPalette::ToolTipText, s.surface);
    return p;
}

QString styleSheetFor(const ColorScheme &s)
{
    QString css = QStringLiteral(R"(
QWidget { font-size: 10.5pt; }
QMainWindow, NavigationStack, Screen { background: @surface; color: @onSurface; }
QLabel { color: @onSurface; background: transparent; }
#titleBar { background: @surface; border-bottom: 1px solid @outlineVariant; }
#screenTitle { font-size: 15pt; font-weight: 600; }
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
QToolTip { background: @onSurface; color: @surface; border: none; padding: 4px 8px; }
)");
    const QColor card = s.surface.lightness() > 240 ? QColor(Qt::white) : s.surface.lighter(104);
    const std::pair<const char *, QString> values[] = {
        {"@primaryHover", hex(s.primary.darker(110))},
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
    for (const auto &[key, value] : values) css.replace(QLatin1String(key), value);
    return css;
}
