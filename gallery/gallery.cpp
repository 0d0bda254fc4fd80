/*
 * Collects the gallery's screens, themes and sizes, and turns one entry into a picture.
 * renderEntry builds and shows the widget, waits until requests and spinners have been quiet for a
 * while, runs the entry's action, waits again, then paints visible dialogs over the grabbed
 * window. The name and failure of the current shot are kept in file-wide variables, so a factory's
 * own wait can fail the shot; this allows one shot at a time. Apply the theme before rendering,
 * because the fake companies choose their colours by its name.
 */
#include "gallery.h"

#include "cours_calendar_gallery.h"
#include "cours_gallery.h"
#include "fake_http_server.h"
#include "home_gallery.h"
#include "invoices_gallery.h"
#include "kit_showcase.h"
#include "member_calendar_gallery.h"
#include "pdf_gallery.h"
#include "calendar/calendar_types.h"
#include "services/http_transfer.h"
#include "services/societes_service.h"
#include "services/theme_controller.h"
#include "view/screens.h"
#include "widgets/app_style.h"
#include "widgets/busy_indicator.h"
#include "widgets/navigation_stack.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProgressBar>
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

// Order matters beyond the order of the pictures: building these lists may register server
// answers, and the first registered function that knows a request wins.
QList<GalleryEntry> galleryEntries()
{
    QList<GalleryEntry> entries{
        {QStringLiteral("login"), [] { return onStack(createLoginScreen(), true); }},
        {QStringLiteral("kit-table"), [] { return onStack(kitTableScreen()); }},
        {QStringLiteral("kit-dashboard"), [] { return onStack(kitDashboardScreen()); }},
        {QStringLiteral("kit-forms"), [] { return onStack(kitFormsScreen()); }},
        // Shows the loading states themselves.
        {.name = QStringLiteral("kit-states"),
         .factory = [] { return onStack(kitStatesScreen()); },
         .showsBusy = true},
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
    // Before the course screens: its answers for a room's courses come first.
    entries << coursCalendarGalleryEntries();
    entries << coursGalleryEntries();
    entries << pdfGalleryEntries();
    entries << invoicesGalleryEntries();
    entries << memberCalendarGalleryEntries();
    return entries;
}

QList<GalleryTheme> galleryThemes()
{
    // These colours must match the ones the fake server gives the first company, or the main
    // window would theme itself differently from the kit screens. The name "default" is also
    // compared there, so renaming it changes the answers.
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

namespace {

// Not owned. While it is null, only the client's own replies and the widgets can keep a shot
// waiting.
FakeHttpServer *galleryServer = nullptr;
// The shot being made, and why it failed while its factory ran.
QString shotInProgress;
// Holds the first failure of the shot; later ones do not replace it, since they often follow from
// it.
QString shotFailure;

// How long a shot may take to settle, and how long it must stay quiet.
constexpr int QuietCapMs = 10000;
constexpr int QuietForMs = 200;

// A widget as a message names it: its object name, or its class within the
// nearest named ancestor.
QString describedWidget(const QWidget *w)
{
    // An unnamed BusyIndicator inside a widget named "coursForm" gives "BusyIndicator in
    // coursForm"; with no named ancestor, the class name stands alone.
    if (!w->objectName().isEmpty()) return w->objectName();
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return QStringLiteral("%1 in %2")
                .arg(QLatin1String(w->metaObject()->className()), p->objectName());
    return QLatin1String(w->metaObject()->className());
}

// What keeps the window from being photographed; empty when it is quiet.
QStringList busyParts(QWidget *window, bool spinnersAllowed)
{
    QStringList busy;
    if (galleryServer)
        for (const QByteArray &r : galleryServer->openRequests())
            busy << QStringLiteral("open request %1").arg(QString::fromUtf8(r));
    // Sent by the client but not arrived yet, or answered but not read yet.
    for (const QNetworkReply *reply : networkAccess().findChildren<QNetworkReply *>())
        if (reply->isRunning())
            busy << QStringLiteral("client request %1").arg(reply->url().path(QUrl::FullyDecoded));
    if (spinnersAllowed) return busy;
    // Hidden indicators do not count, so a spinner left running on a page out of sight cannot
    // block the picture.
    for (const BusyIndicator *b : window->findChildren<BusyIndicator *>())
        if (b->isRunning() && b->isVisible()) busy << QStringLiteral("busy indicator ") + describedWidget(b);
    // The screens' busy bar under the title, and any other bar that only says "working".
    for (const QProgressBar *bar : window->findChildren<QProgressBar *>())
        if (bar->isVisible() && bar->minimum() == 0 && bar->maximum() == 0)
            busy << QStringLiteral("busy bar ") + describedWidget(bar);
    return busy;
}

} // namespace

void setGalleryServer(FakeHttpServer *server)
{
    galleryServer = server;
}

bool waitUntilQuiet(QWidget *window, bool spinnersAllowed, QString *busy)
{
    QDeadlineTimer cap(QuietCapMs);
    QElapsedTimer quiet;
    // No request count equals -1, so the first look never counts as quiet. The second can start
    // the timer, and a later look at least 200 ms after that ends the wait.
    qsizetype requestsSeen = -1;
    QStringList parts;
    while (!cap.hasExpired()) {
        // Replies and timers are handled before looking, otherwise the state examined would be one
        // step old.
        QApplication::processEvents();
        parts = busyParts(window, spinnersAllowed);
        const qsizetype requests = galleryServer ? galleryServer->requests().size() : 0;
        // A request that came and went between two looks breaks the quiet as well.
        if (!parts.isEmpty() || requests != requestsSeen) {
            requestsSeen = requests;
            quiet.invalidate();
        } else if (!quiet.isValid()) {
            quiet.start();
        } else if (quiet.elapsed() >= QuietForMs) {
            return true;
        }
        QTest::qWait(10);
    }
    // The parts come from the last look. They can be empty at the deadline when new requests kept
    // restarting the quiet period.
    if (busy)
        *busy = parts.isEmpty() ? QStringLiteral("requests kept coming") : parts.join(QStringLiteral("; "));
    return false;
}

bool galleryWaitFor(const std::function<bool()> &ready, const QString &what)
{
    // A timeout does not stop the factory: it gets false and runs on, so it must cope with
    // whatever is missing. The recorded failure then makes renderEntry give up.
    if (QTest::qWaitFor(ready, QuietCapMs)) return true;
    if (shotFailure.isEmpty())
        shotFailure = QStringLiteral("%1: still waiting after %2 s for %3")
                          .arg(shotInProgress)
                          .arg(QuietCapMs / 1000)
                          .arg(what);
    return false;
}

// Takes ownership of the widget the factory returns and deletes it on both ways out. `failure` may
// be null and is written only when the shot fails.
QImage renderEntry(const GalleryEntry &entry, const QSize &size, const QString &shot, QString *failure)
{
    shotInProgress = shot;
    // Must come before the factory, which may itself record a failure through galleryWaitFor.
    shotFailure.clear();
    QWidget *widget = entry.factory();
    widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    widget->resize(size);
    widget->show();
    const auto settle = [&](const QString &stage) {
        QString busy;
        // A failure noted by the factory or the action ends the shot at once, without another wait
        // of up to ten seconds.
        if (!shotFailure.isEmpty()) return false;
        if (waitUntilQuiet(widget, entry.showsBusy, &busy)) return true;
        shotFailure =
            QStringLiteral("%1: still busy %2 s %3: %4").arg(shot).arg(QuietCapMs / 1000).arg(stage, busy);
        return false;
    };
    bool settled = settle(QStringLiteral("after opening"));
    if (settled && entry.then) {
        entry.then(widget);
        settled = settle(QStringLiteral("after its action"));
    }
    if (!settled) {
        if (failure) *failure = shotFailure;
        delete widget;
        QApplication::processEvents();
        return {};
    }
    QApplication::processEvents();

    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Dialogs are windows of their own: draw them where they would sit,
    // centred over the dimmed screen.
    const QList<QDialog *> dialogs = widget->findChildren<QDialog *>();
    for (QDialog *dialog : dialogs) {
        if (!dialog->isVisible()) continue;
        // The new size has to reach the dialog's layout before the grab, hence the events in
        // between.
        dialog->adjustSize();
        QApplication::processEvents();
        const QImage shot = dialog->grab().toImage();
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 90));
        // Grabs are in device pixels, positions in logical ones: an 800x600 grab at ratio 2 is
        // 400x300, so in a 1280x720 window it sits at (440, 210).
        const QSizeF logical = QSizeF(shot.size()) / shot.devicePixelRatio();
        const QPointF at((size.width() - logical.width()) / 2, (size.height() - logical.height()) / 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // A soft shadow: six faint rectangles, each a pixel larger per side and all moved down by
        // 3. The largest reaches 6 pixels sideways, 3 above and 9 below; where they overlap near
        // the dialog the shade is darkest.
        for (int i = 1; i <= 6; ++i) {
            p.setBrush(QColor(0, 0, 0, 10));
            p.drawRoundedRect(QRectF(at, logical).adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
        }
        p.drawImage(QRectF(at, logical), shot);
        // Closing the dialog before the window is deleted lets code waiting for its result finish
        // while its widgets still exist.
        dialog->reject();
    }
    QApplication::processEvents();
    delete widget;
    QApplication::processEvents();
    return image;
}
