/*
 * Turns calls from the C++ program into calls to JavaScript functions of the page, and their plain
 * numbers and buffers back into C++ types. The extern "C" block declares the page's side; each
 * wrapper below it makes one kind of request and keeps no state here. Texts come over in two ways:
 * StorageText reads one that can be asked for again, while TakeFromPage asks for a length and then
 * takes the text away. Flags cross as int and are compared with 0.
 */
#include "platform/web/browser.h"

// The page-side halves are in library.js (linked with --js-library) and storage.js.
extern "C" {
void stackfall_sync_saves();
int stackfall_take_return();
int stackfall_storage_generation();
int stackfall_choose_file();
int stackfall_chosen_file_length();
void stackfall_take_chosen_file(char* buffer, int size);
int stackfall_storage_text(int which, char* buffer, int size);
void stackfall_set_audio(int running);
void stackfall_guard_audio();
int stackfall_share(const char* text);
int stackfall_share_link(const char* text, const char* fragment);
int stackfall_link_length();
void stackfall_take_link(char* buffer, int size);
int stackfall_share_file(const char* name, const char* contents, int length);
double stackfall_page_seed();
void stackfall_report_turn(int frames, double milliseconds);
int stackfall_canvas_keeps_picture();
void stackfall_safe_area(float* out);
int stackfall_can_vibrate();
void stackfall_vibrate(int ms);
int stackfall_touch_first();
}

namespace platform::web {

void SyncSavesIfWritten() {
    stackfall_sync_saves();
}

namespace {

// The page returns the full length whether or not the text fitted, so a long text costs a second
// call with a buffer of the right size.
std::string StorageText(int which) {
    std::string text(256, '\0');
    const int needed = stackfall_storage_text(which, text.data(), static_cast<int>(text.size()));
    // The buffer must also hold a closing zero, hence >= and the + 1: a length of 255 fits the
    // first 256 bytes, one of 256 asks again with 257.
    if (needed >= static_cast<int>(text.size())) {
        text.assign(static_cast<size_t>(needed) + 1, '\0');
        stackfall_storage_text(which, text.data(), static_cast<int>(text.size()));
    }
    text.resize(static_cast<size_t>(needed));
    return text;
}

// A text the page keeps for the program until it is taken: its bytes first (-1 while none is
// waiting), then the text, which the page lets go of.
std::optional<std::string> TakeFromPage(int (*length)(), void (*take)(char*, int)) {
    // A length of 0 is a waiting but empty text and comes back as an empty string; only a negative
    // length gives nullopt.
    const int bytes = length();
    if (bytes < 0) return std::nullopt;
    std::string text(static_cast<size_t>(bytes) + 1, '\0');
    take(text.data(), static_cast<int>(text.size()));
    // Cuts off the extra byte that was there for the closing zero.
    text.resize(static_cast<size_t>(bytes));
    return text;
}

}  // namespace

int StorageGeneration() {
    return stackfall_storage_generation();
}

std::string StorageProblem() {
    return StorageText(0);
}

std::string StorageWord() {
    return StorageText(1);
}

bool ChooseFile() {
    return stackfall_choose_file() != 0;
}

std::optional<std::string> TakeChosenFile() {
    return TakeFromPage(stackfall_chosen_file_length, stackfall_take_chosen_file);
}

bool TakeReturnFromBackground() {
    return stackfall_take_return() != 0;
}

void SetAudioRunning(bool running) {
    stackfall_set_audio(running ? 1 : 0);
}

void GuardAudio() {
    stackfall_guard_audio();
}

bool ShareText(const std::string& text) {
    return stackfall_share(text.c_str()) != 0;
}

LinkShare ShareLink(const std::string& text, const std::string& fragment) {
    const int done = stackfall_share_link(text.c_str(), fragment.c_str());
    // The answer is a pair of bits: 1 for copied, 2 for offered, so 3 sets both fields and 0
    // neither.
    return LinkShare{(done & 1) != 0, (done & 2) != 0};
}

std::optional<std::string> TakeOpenedLink() {
    return TakeFromPage(stackfall_link_length, stackfall_take_link);
}

FileShare ShareFile(const std::string& name, const std::string& contents) {
    switch (
        stackfall_share_file(name.c_str(), contents.data(), static_cast<int>(contents.size()))) {
        case 1:
            return FileShare::Downloaded;
        case 2:
            return FileShare::DownloadedAndShared;
        default:
            return FileShare::Failed;
    }
}

std::optional<uint64_t> SeedFromPage() {
    const double seed = stackfall_page_seed();
    // Any negative number means the page has no seed; 0 is a seed like the others.
    if (seed < 0) return std::nullopt;
    return static_cast<uint64_t>(seed);
}

void ReportTurn(int frames, double milliseconds) {
    stackfall_report_turn(frames, milliseconds);
}

SafeArea PageSafeArea() {
    // The page fills these in the order of SafeArea's fields: top, right, bottom, left, canvas
    // width. Entries it leaves alone stay 0.
    float v[5] = {};
    stackfall_safe_area(v);
    return {v[0], v[1], v[2], v[3], v[4]};
}

bool CanvasKeepsItsPicture() {
    return stackfall_canvas_keeps_picture() != 0;
}

bool CanVibrate() {
    return stackfall_can_vibrate() != 0;
}

void Vibrate(int ms) {
    stackfall_vibrate(ms);
}

bool TouchFirst() {
    return stackfall_touch_first() != 0;
}

}  // namespace platform::web
