# The invoice and plan documents, read back with QtPdf.
kelumo_test(tst_invoice_pdf pdf/tst_invoice_pdf.cpp pdf/pdf_reader.h)
target_link_libraries(tst_invoice_pdf PRIVATE kelumo_pdf Qt6::Pdf)
kelumo_test(tst_plan_pdf pdf/tst_plan_pdf.cpp pdf/pdf_reader.h)
target_link_libraries(tst_plan_pdf PRIVATE kelumo_pdf Qt6::Pdf)
