#pragma once

#include "services/invoices_service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <vector>

// Lays one invoice out as an A4 PDF document and gives the file's bytes.
class InvoicePdfBuilder
{
public:
    QCoro::Task<QByteArray> build(DocHeadDto head, std::vector<DocDetDto> lines);
};
