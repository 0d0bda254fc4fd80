# Records and services of prices, credits, invoices, subscription plans,
# training, the activity log and the update check.
kelumo_test(tst_tarifs_service services/tst_tarifs_service.cpp services/record_cases.h)
kelumo_test(tst_decomptes_service services/tst_decomptes_service.cpp services/record_cases.h)
kelumo_test(tst_invoices_service services/tst_invoices_service.cpp services/record_cases.h)
kelumo_test(tst_subscription_plans_service services/tst_subscription_plans_service.cpp services/record_cases.h)
kelumo_test(tst_exercices_service services/tst_exercices_service.cpp services/record_cases.h)
kelumo_test(tst_plans_service services/tst_plans_service.cpp services/record_cases.h)
kelumo_test(tst_audit_logs_service services/tst_audit_logs_service.cpp services/record_cases.h)
kelumo_test(tst_app_update_service services/tst_app_update_service.cpp services/record_cases.h)
kelumo_test(tst_record_robustness services/tst_record_robustness.cpp services/record_cases.h services/value_oracle.h)
