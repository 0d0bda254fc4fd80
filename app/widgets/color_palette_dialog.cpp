/*
 * Offers a fixed list of colours as a grid of checkable blocks in a dialog and waits for the
 * answer. A button's id in the exclusive group is its index in the colour list, which is how a
 * click is turned back into a colour. The current colour is a local of the coroutine that clicks
 * overwrite, and it is returned only when the dialog is accepted.
 */
#include "widgets/color_palette_dialog.h"

#include "widgets/accessibility.h"
#include "widgets/chip.h"
#include "widgets/icons.h"
#include "widgets/kit_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

const QList<QColor> &paletteColors()
{
    // Built at the first call and kept until the program ends, so callers may hold the returned
    // reference across a wait, as the dialog below does.
    static const QList<QColor> colors = [] {
        QList<QColor> list;
        for (QRgb rgb :
             {0xFFF44336u, 0xFFE91E63u, 0xFF9C27B0u, 0xFF673AB7u, 0xFF3F51B5u, 0xFF2196F3u, 0xFF03A9F4u,
              0xFF00BCD4u, 0xFF009688u, 0xFF4CAF50u, 0xFF8BC34Au, 0xFFCDDC39u, 0xFFFFEB3Bu, 0xFFFFC107u,
              0xFFFF9800u, 0xFFFF5722u, 0xFF795548u, 0xFF9E9E9Eu, 0xFF607D8Bu, 0xFF000000u})
            list.append(QColor::fromRgba(rgb));
        return list;
    }();
    return colors;
}

namespace {

// One block of the palette: a rounded square of its colour, ringed and ticked
// when it is the highlighted one.
class Swatch : public QToolButton
{
public:
    Swatch(const QColor &color, QWidget *parent) : QToolButton(parent), color_(color)
    {
        setCheckable(true);
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setToolTip(color.name(QColor::HexRgb).toUpper());
        nameAfterToolTip(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The ring's place is kept even when unchecked: the block is always 34 pixels wide (44
        // less 2 for the edge, less 8 for the gap), so it does not change size when picked.
        const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(outer, 12, 12);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(outer.adjusted(4, 4, -4, -4), 9, 9);
        if (isChecked()) {
            const QColor tick = Chip::prefersLightText(color_) ? Qt::white : Qt::black;
            icons::themed(Icon::Check, tick, 22).paint(&p, rect().adjusted(11, 11, -11, -11));
        }
    }

private:
    QColor color_;
};

} // namespace

QCoro::Task<std::optional<QColor>> pickPaletteColor(QWidget *parent, std::optional<QColor> initial,
                                                    QString title, QString confirmLabel)
{
    QPointer<KitDialog> dialog = new KitDialog(parent, QStringLiteral("colorPalette"), title);
    auto *grid = new QGridLayout();
    grid->setSpacing(6);
    auto *group = new QButtonGroup(dialog);
    group->setExclusive(true);
    const QList<QColor> &colors = paletteColors();
    // A starting colour outside the palette is kept as it is: no block is ticked, and confirming
    // without a click returns that colour unchanged.
    QColor current = initial && initial->isValid() ? *initial : QColor::fromRgba(0xFF2196F3);
    for (int i = 0; i < colors.size(); ++i) {
        auto *swatch = new Swatch(colors[i], dialog);
        swatch->setObjectName(QStringLiteral("colorPalette.swatch%1").arg(i));
        group->addButton(swatch, i);
        // Five blocks to a row: index 7 lands in row 1, column 2.
        grid->addWidget(swatch, i / 5, i % 5);
        // rgb() leaves alpha out, so a half-transparent blue still ticks the blue block. Ticking
        // from code does not raise idClicked, so the current colour keeps its own alpha until the
        // user clicks.
        if (colors[i].rgb() == current.rgb()) swatch->setChecked(true);
    }
    // Capturing by reference works because the coroutine's locals stay alive while it waits for
    // the answer.
    QObject::connect(group, &QButtonGroup::idClicked, dialog,
                     [&current, &colors](int id) { current = colors[id]; });
    dialog->body()->addLayout(grid);
    dialog->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole, QStringLiteral("cancel"));
    dialog->addButton(confirmLabel, QDialogButtonBox::AcceptRole, QStringLiteral("ok"), true);

    const int answer = co_await awaitAnswer(dialog);
    // The dialog can vanish during the wait; only one that still exists is scheduled for deletion.
    if (dialog) dialog->deleteLater();
    if (answer != QDialog::Accepted) co_return std::nullopt;
    co_return current;
}
