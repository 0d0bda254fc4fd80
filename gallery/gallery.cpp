#include "gallery.h"

#include "cours_gallery.h"
#include "home_gallery.h"
#include "invoices_gallery.h"
#include "kit_showcase.h"
#include "pdf_gallery.h"
#include "calendar/calendar_types.h"
#include "services/societes_service.h"
#include "services/theme_controller.h"
#include "view/screens.h"
#include "widgets/app_style.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QTest>

namespace {

// A screen as the window shows it: on the navigation stack, above a root so
// that its back button shows.
QWidget *onStack(Screen *screen, bool asRoot = false)
{
    auto *stack = new NavigationStack();
    if (!asRoot) stack->show(new Screen(QStringLiteral("Accueil")));
    stack->show(screen);
    return stack;
}

} // namespace

QList<GalleryEntry> galleryEntries()
{
    QList<GalleryEntry> entries{
        {QStringLiteral("login"), [] { return onStack(createLoginScreen(), true); }},
        {QStringLiteral("kit-table"), [] { return onStack(kitTableScreen()); }},
        {QStringLiteral("kit-dashboard"), [] { return onStack(kitDashboardScreen()); }},
        {QStringLiteral("kit-forms"), [] { return onStack(kitFormsScreen()); }},
        {QStringLiteral("kit-states"), [] { return onStack(kitStatesScreen()); }},
        {QStringLiteral("kit-calendar-week"), [] { return onStack(kitCalendarScreen(CalendarViewKind::Week)); }},
        {QStringLiteral("kit-calendar-month"), [] { return onStack(kitCalendarScreen(CalendarViewKind::Month)); }},
        {QStringLiteral("kit-calendar-timeline"),
         [] { return onStack(kitCalendarScreen(CalendarViewKind::TimelineWeek)); }},
        {QStringLiteral("dialog-color"), [] { return onStack(kitDialogScreen(KitDialogKind::Color)); }},
        {QStringLiteral("dialog-palette"), [] { return onStack(kitDialogScreen(KitDialogKind::Palette)); }},
        {QStringLiteral("dialog-date"), [] { return onStack(kitDialogScreen(KitDialogKind::Date)); }},
        {QStringLiteral("dialog-time"), [] { return onStack(kitDialogScreen(KitDialogKind::Time)); }},
        {QStringLiteral("dialog-choice"), [] { return onStack(kitDialogScreen(KitDialogKind::Choice)); }},
        {QStringLiteral("dialog-confirm"), [] { return onStack(kitDialogScreen(KitDialogKind::Confirm)); }},
    };
    entries << homeGalleryEntries();
    entries << coursGalleryEntries();
    entries << pdfGalleryEntries();
    entries << invoicesGalleryEntries();
    return entries;
}

QList<GalleryTheme> galleryThemes()
{
    SocieteDto company;
    company.nom = QStringLiteral("Studio Rose");
    company.buttoncolor = QStringLiteral("#E91E63");
    company.backcolor = QStringLiteral("#FFF8F0");
    company.fontcolor = QStringLiteral("#2B2B2B");
    return {
        {QStringLiteral("default"), schemeForSociete(nullptr)},
        {QStringLiteral("company"), schemeForSociete(&company)},
    };
}

QList<QSize> gallerySizes()
{
    return {{1280, 720}, {1920, 1080}};
}

namespace {
QString appliedTheme;
}

QString currentGalleryTheme()
{
    return appliedTheme;
}

void applyGalleryTheme(const GalleryTheme &theme)
{
    appliedTheme = theme.name;
    qApp->setPalette(paletteFor(theme.scheme));
    qApp->setStyleSheet(styleSheetFor(theme.scheme));
}

QImage renderEntry(const GalleryEntry &entry, const QSize &size)
{
    QWidget *widget = entry.factory();
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    widget->resize(size);
    widget->show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < entry.settleMs)
        QTest::qWait(10);
    QApplication::processEvents();

    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Dialogs are windows of their own: draw them where they would sit,
    // centred over the dimmed screen.
    const QList<QDialog *> dialogs = widget->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        if (!dialog->isVisible()) continue;
        dialog->adjustSize();
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 90));
        const QSizeF logical = QSizeF(shot.size()) / shot.devicePixelRatio();
        const QPointF at((size.width() - logical.width()) / 2, (size.height() - logical.height()) / 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 1; i <= 6; ++i) {
            p.setBrush(QColor(0, 0, 0, 10));
            p.drawRoundedRect(QRectF(at, logical).adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
        }
        p.drawImage(QRectF(at, logical), shot);
        dialog->reject();
    }
    QApplication::processEvents();
    delete widget;
    QApplication::processEvents();
    return image;
}
