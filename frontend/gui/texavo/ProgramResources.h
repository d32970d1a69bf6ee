#pragma once
// The program's resources as start-up loads them: the application font, the
// skin table, the style sheet of the layouts' classes, the window icon and,
// for an English user, the translations.
class QApplication;

namespace texavo {

// Loads everything; call once after the application exists and before the
// first window is made (layouts translate their texts when they are built).
void LoadProgramResources(QApplication* app);

}  // namespace texavo
