kelumo_test(tst_home_screen view/tst_home_screen.cpp WIDGETS)
kelumo_test(tst_settings_screens view/tst_settings_screens.cpp WIDGETS)
kelumo_test(tst_home_flows view/tst_home_flows.cpp WIDGETS)
kelumo_test(tst_typecours_screens view/tst_typecours_screens.cpp WIDGETS)
