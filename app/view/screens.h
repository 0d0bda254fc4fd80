#pragma once

class Screen;

// The screens the application frame opens by itself.
Screen *createLoginScreen();
// The screen a signed-in user lands on.
Screen *createHomeScreen();
// The update and settings screen.
Screen *createSettingsScreen();
