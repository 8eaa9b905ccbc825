#pragma once
// What a browser does differently from the desktop window; the SDL backend draws, reads touch
// and plays sound in the page as it does on the desktop.
//
// Implements: the saves folder kept in the browser's storage (mounted and read back by the
// page before the game starts, see storage.js), a sync of it after every turn in which the
// settings store wrote, what the page's storage cannot keep, the return from the background, the
// share sheet with a clipboard copy, a link to the page (a replay in its fragment) shared and
// taken, a file as a download and through the share sheet, a short vibration, and a few
// page-side figures for the browser tests. Leaves out: the frame loop (the app's web main), the
// page itself (web/).

#include <cstdint>
#include <optional>
#include <string>

namespace platform::web {

// The folder of the saved state and the log inside the page's file system.
inline constexpr const char* kDataDir = "/data";
// Where the page preloads the scene settings, the level data and the font.
inline constexpr const char* kAssetDir = "/assets";

// After each turn of the loop: when the store's files changed since the last sync, the page
// writes them to its storage. One sync runs at a time; a change during one starts another.
void SyncSavesIfWritten();
// The browser's storage under the saves folder: a number that changes whenever what follows
// does; why what the store commits does not last there (no storage in a private window, a full
// quota), empty while it does; and a word for the player, said once (the browser cleared the
// saves; how to keep them).
int StorageGeneration();
std::string StorageProblem();
std::string StorageWord();
// Opens the browser's file picker; false where the page cannot. The text of the file the player
// chooses is taken once, by a later turn.
bool ChooseFile();
std::optional<std::string> TakeChosenFile();
// True once after the page came back from the background (the tab was hidden).
bool TakeReturnFromBackground();
// Suspends or resumes the page's audio, which plays on while the loop is still.
void SetAudioRunning(bool running);
// After a window opened its audio: the sound of a window closed since never reaches the
// program's freed device (a Watch closes one window and opens the next in one turn).
void GuardAudio();
// Copies the text to the clipboard and opens the share sheet where the browser has one.
// Returns whether the copy succeeded.
bool ShareText(const std::string& text);
// How a link handed to the player went: copied to the clipboard, offered to the share sheet,
// both, or neither.
struct LinkShare {
    bool copied = false;
    bool offered = false;
};
// Hands the player a link to this page with `fragment` after its '#', `text` (if any) on the
// line before it: copied, and offered to the share sheet where the browser has one.
LinkShare ShareLink(const std::string& text, const std::string& fragment);
// The fragment of the replay link the page was opened with (or its address changed to), once.
std::optional<std::string> TakeOpenedLink();
// How a file handed to the player went: not at all, downloaded, or downloaded and offered to
// the share sheet as well (browsers that can share files).
enum class FileShare { Failed, Downloaded, DownloadedAndShared };
// Hands the player a small text file under `name`: a download, and the share sheet where the
// browser can share files.
FileShare ShareFile(const std::string& name, const std::string& contents);
// The seed of the random pieces the page was opened with (`?seed=N`), if any.
std::optional<uint64_t> SeedFromPage();
// Tells the page that a turn ran `frames` frames and drew one (the tests wait on this).
void ReportTurn(int frames, double milliseconds);

// What a notch, rounded corners or the home indicator take from each edge of the page, and the
// canvas's width, in CSS px: the page's safe-area insets.
struct SafeArea {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    float canvasWidth = 0;
};
SafeArea PageSafeArea();

// Whether the page's canvas keeps its picture between frames, so that a frame may draw only
// what changed.
bool CanvasKeepsItsPicture();

// Whether the browser can vibrate, and a short vibration of `ms` milliseconds (none before the
// player's first gesture, nor while the page is hidden).
bool CanVibrate();
void Vibrate(int ms);
// Whether the device is played by touch first (a coarse pointer: a phone, a tablet).
bool TouchFirst();

}  // namespace platform::web
