/*
 * Registers the routes of the server's features on one router, handing each register function the
 * same router and app in turn; the routes of a new feature need their own call in this list to be
 * registered with the others.
 */
#include "routes/routes.h"

namespace kelumo::server {

void registerAllRoutes(Router &router, App &app)
{
    registerAuthRoutes(router, app);
    registerSocietesRoutes(router, app);
    registerUsersRoutes(router, app);
    registerSallesRoutes(router, app);
    registerTypeCoursRoutes(router, app);
    registerCoursRoutes(router, app);
    registerParticipantsRoutes(router, app);
    registerTarifsRoutes(router, app);
    registerDecomptesRoutes(router, app);
    registerInvoicesRoutes(router, app);
    registerSubscriptionPlansRoutes(router, app);
    registerExercicesRoutes(router, app);
    registerPlansRoutes(router, app);
    registerCoursExercicesRoutes(router, app);
    registerCalendarRoutes(router, app);
    registerAuditRoutes(router, app);
}

} // namespace kelumo::server
