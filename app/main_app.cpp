/*
 * Builds the root widget: a margin-free layout around one navigation stack, with an
 * application-wide palette and style sheet taken from the theme controller. A separate static step
 * sets the process locale and Qt's translations.
 */
#include "main_app.h"

#include "services/theme_controller.h"
#include "view/root_decider.h"
#include "view/screens.h"
#include "widgets/app_style.h"
#include "widgets/navigation_stack.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

MainApp::MainApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainApp"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new NavigationStack(this);
    stack_->setLoginFactory(&createLoginScreen);
    layout->addWidget(stack_);

    // The signal reports later changes only, so the current scheme is applied by hand, before the
    // first screen is built.
    connect(&ThemeController::instance(), &ThemeController::changed, this, &MainApp::applyTheme);
    applyTheme();
    stack_->show(new RootDecider());
}

void MainApp::applyTheme()
{
    const ColorScheme scheme = ThemeController::instance().scheme();
    qApp->setPalette(paletteFor(scheme));
    qApp->setStyleSheet(styleSheetFor(scheme));
}

void MainApp::installLocale()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *name : {"qtbase_fr", "qt_fr"}) {
        auto *translator = new QTranslator(qApp);
        // Loaded translators stay alive as children of qApp; one that found no catalogue is freed
        // at once.
        if (translator->load(QLatin1String(name), dir)) qApp->installTranslator(translator);
        else delete translator;
    }
}
