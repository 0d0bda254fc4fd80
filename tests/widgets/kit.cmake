# The shared UI kit.
kelumo_test(tst_data_table widgets/tst_data_table.cpp WIDGETS)
kelumo_test(tst_color_field widgets/tst_color_field.cpp WIDGETS)
kelumo_test(tst_kit_inputs widgets/tst_kit_inputs.cpp WIDGETS)
kelumo_test(tst_accessibility widgets/tst_accessibility.cpp WIDGETS)
kelumo_test(tst_screen_work widgets/tst_screen_work.cpp WIDGETS)
kelumo_test(tst_icons widgets/tst_icons.cpp WIDGETS)
kelumo_test(tst_list_screen widgets/tst_list_screen.cpp WIDGETS)
kelumo_test(tst_record_form widgets/tst_record_form.cpp WIDGETS)
# The calendar component: its layout arithmetic and the painted grid.
kelumo_test(tst_calendar_layout calendar/tst_calendar_layout.cpp WIDGETS)
kelumo_test(tst_calendar_view calendar/tst_calendar_view.cpp WIDGETS)
kelumo_test(tst_ics_writer calendar/tst_ics_writer.cpp WIDGETS)
