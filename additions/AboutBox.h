// The About box: the program, its version, what it shows, its licence and the portrait's source.
#pragma once

class QWidget;

// Opens the About box over `parent` and returns when it is closed (its button, Enter or Escape).
void ShowAboutBox(QWidget* parent);
