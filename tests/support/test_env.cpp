#include "test_env.h"

#include "services/errors.h"

QString failureText(std::exception_ptr e)
{
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return displayText(ex);
    } catch (...) {
        return QStringLiteral("<unknown>");
    }
}
