#pragma once
// The installer's user interface: libTexavoSetup.so. An installer host loads
// the library and calls these functions from one thread of its own; the
// library shows its window on a thread it owns and lets the host block until
// the user has decided.
//
// Strings are UTF-16 and NUL-terminated; on Linux they are char16_t (wchar_t
// is 32 bits wide here). "bool" results are one byte, 0 or 1.
//
// SetupInit comes first and once per process; every other function except
// SetupUninit and SetupShutdown waits, without a time-out, until the window
// exists. After the window is gone (closed by the user, the start button or
// UninstallComplete) the functions return their initial values.
//
// Install order: SetupInit(0, silent) → CheckAppStart → SetSetupInstallPath
// (and SetIsInstalled) → SetupWaitUserAction → GetInstallPath, GetCreateIcon →
// UpdateProgress … → SetupWaitCompleted → SetupUninit.
// Uninstall order: SetupInit(1, silent) → SetInstallDate → CheckAppStart →
// SetupWaitUserAction → (removal) → UninstallComplete.
//
// The library owns the process's QApplication on its own thread. Qt cannot be
// torn down by static destructors at exit: a host calls SetupShutdown before
// it returns from main or calls exit.

#ifdef __cplusplus
extern "C" {
#endif

#define TEXAVO_SETUP_API __attribute__((visibility("default")))

// mode: 0 = install face, 1 = uninstall face. silent: 1 = no window is shown
// and nobody is asked. Returns true; does not wait for the window.
TEXAVO_SETUP_API bool SetupInit(int mode, int silent);

// Waits for the user's decision: 1 = install / uninstall chosen (at once when
// silent), -1 = the window was closed or "keep using" was chosen.
TEXAVO_SETUP_API int SetupWaitUserAction(void);

// Sets the install folder shown in the options panel.
TEXAVO_SETUP_API void SetSetupInstallPath(const char16_t* path);

// Copies the install folder into buffer, NUL-terminated and cut to capacity
// characters (the NUL included); never writes past buffer[capacity - 1].
// Returns the folder's full length in characters, so a result of capacity or
// more means the text was cut. 0 with an empty buffer when the window is gone.
TEXAVO_SETUP_API int GetInstallPath(char16_t* buffer, int capacity);

// Shows the copying progress: position of maximum.
TEXAVO_SETUP_API void UpdateProgress(int position, int maximum);

// true locks the install folder and the desktop-icon option.
TEXAVO_SETUP_API void SetIsInstalled(bool installed);

// Whether the user wants the desktop launcher (true when the window is gone).
TEXAVO_SETUP_API bool GetCreateIcon(void);

// Whether the front end (executable file name exeName) may be replaced: true
// when it is not running (any more), false when the host must stop. Asks the
// user to close it; silent mode ends it.
TEXAVO_SETUP_API bool CheckAppStart(const char16_t* exeName);

// Shows the finish page and waits: 2 = start the program now, -1 = closed,
// 1 at once when silent.
TEXAVO_SETUP_API int SetupWaitCompleted(void);

// The installation's date, eight digits YYYYMMDD: the uninstall page shows how
// many days (counting today) the program has been with the user.
TEXAVO_SETUP_API void SetInstallDate(const char16_t* date);

// The removal is done: stops the uninstall progress, closes the window and
// returns when the window's thread has finished.
TEXAVO_SETUP_API void UninstallComplete(void);

// Does nothing; kept for hosts that call it at the end.
TEXAVO_SETUP_API void SetupUninit(void);

// Closes the window if it is still there and ends the window's thread with
// its QApplication. Call before the process exits; harmless when SetupInit
// was never called or the window is gone already.
TEXAVO_SETUP_API void SetupShutdown(void);

#ifdef __cplusplus
}
#endif
