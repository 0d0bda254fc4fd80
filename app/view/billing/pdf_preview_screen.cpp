#include "view/billing/pdf_preview_screen.h"

PdfPreviewScreen::PdfPreviewScreen(QByteArray bytes, QString title, QWidget *parent)
    : Screen(title, parent), bytes_(std::move(bytes))
{
    setObjectName(QStringLiteral("pdfPreview"));
}
