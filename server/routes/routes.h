#pragma once

#include "core/router.h"
#include "core/server.h"

namespace kelumo::server {

// Every route of the server, resource by resource. The executable hands this to its
// Server; the tests hand it to theirs.
void registerAllRoutes(Router &router, App &app);

void registerAuthRoutes(Router &router, App &app);
void registerSocietesRoutes(Router &router, App &app);
void registerUsersRoutes(Router &router, App &app);
void registerSallesRoutes(Router &router, App &app);
void registerTypeCoursRoutes(Router &router, App &app);
void registerCoursRoutes(Router &router, App &app);
void registerParticipantsRoutes(Router &router, App &app);
void registerTarifsRoutes(Router &router, App &app);
void registerDecomptesRoutes(Router &router, App &app);
void registerInvoicesRoutes(Router &router, App &app);
void registerSubscriptionPlansRoutes(Router &router, App &app);
void registerExercicesRoutes(Router &router, App &app);
void registerPlansRoutes(Router &router, App &app);
void registerCoursExercicesRoutes(Router &router, App &app);
void registerCalendarRoutes(Router &router, App &app);
void registerAuditRoutes(Router &router, App &app);

} // namespace kelumo::server
