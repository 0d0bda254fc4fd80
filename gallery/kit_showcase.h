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
