#pragma once

class Screen;

// Screens made only of the shared UI kit, with sample data, for the gallery.
Screen *kitTableScreen();
Screen *kitDashboardScreen();
Screen *kitFormsScreen();
Screen *kitStatesScreen();

enum class KitDialogKind { Color, Palette, Date, Time, Choice, Confirm };
// The forms screen with one of the kit's dialogs open over it.
Screen *kitDialogScreen(KitDialogKind kind);

enum class CalendarViewKind;
// The calendar component in one of its views, with a few dozen appointments
// of a fortnight in March 2025 drawn the way a screen's callback draws them.
Screen *kitCalendarScreen(CalendarViewKind view);
