/*
 * Drives the animation, sound and scrolling components. Animator and AudioSource note the clock's
 * real time when they start and work out their progress from it, so neither counts frames.
 * ScrollList makes a limited set of cells once, and each scroll change goes through Refresh, which
 * moves those cells and assigns them new item indices.
 */
#include "engine/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime.h"

namespace engine {

Camera* Camera::main = nullptr;

// The name, count and time are recorded even when no clip answers to the name. The first matching
// clip wins.
void Animator::SetTrigger(std::string_view name) {
    lastTrigger.assign(name);
    ++triggerCount;
    triggerTime = GetRuntime().GetClock().RealTime();
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].trigger != name) continue;
        // A clip set off again mid-way starts over from the same resting place.
        if (playing < 0) rest = GetTransform().LocalPosition();
        playing = static_cast<int>(i);
        // Poses the object at once, so the starting offset and alpha show before the next OnFrame.
        // With instant set, this jumps to the end and clears playing.
        Apply(instant ? 1.0f : 0.0f);
        return;
    }
}

void Animator::OnFrame() {
    if (playing < 0) return;
    const float duration = clips[static_cast<size_t>(playing)].duration;
    const double elapsed = GetRuntime().GetClock().RealTime() - triggerTime;
    // The duration check also keeps the division away from zero.
    Apply(instant || duration <= 0 ? 1.0f : static_cast<float>(elapsed / duration));
}

void Animator::Apply(float t) {
    const AnimationClip& clip = clips[static_cast<size_t>(playing)];
    t = std::clamp(t, 0.0f, 1.0f);
    // Eases out: quick at first, settling gently.
    const float u = 1 - t;
    // Halfway through, u is 0.5 and e is 0.875, so an offset of 100 has shrunk to 12.5.
    const float e = 1 - u * u * u;
    GetTransform().SetLocalPosition(
        {rest.x + clip.fromOffset.x * (1 - e), rest.y + clip.fromOffset.y * (1 - e), rest.z});
    alpha = clip.fromAlpha + (1 - clip.fromAlpha) * e;
    // At the end e is 1, which puts the object exactly on rest. Clearing playing lets the next
    // trigger take a fresh resting place.
    if (t >= 1) playing = -1;
}

void AudioSource::Play() {
    // A muted branch of the scene (a switched-off sound object) stays silent.
    if (!Object().ActiveInHierarchy()) return;
    playing = true;
    startedAt = GetRuntime().GetClock().RealTime();
    if (AudioOutput* out = GetRuntime().GetAudioOutput()) out->Play(*this);
}

void AudioSource::Stop() {
    if (!playing) return;
    playing = false;
    if (AudioOutput* out = GetRuntime().GetAudioOutput()) out->Stop(*this);
}

// A one-shot clip that runs out doesn't clear the playing flag, so the elapsed time decides; a
// loop counts as playing until it is stopped or destroyed.
bool AudioSource::IsPlaying() const {
    if (!playing || !clip) return false;
    if (loop) return true;
    return GetRuntime().GetClock().RealTime() - startedAt < clip->length;
}

void AudioSource::OnStart() {
    if (playOnStart) Play();
}

void AudioSource::OnDestroyed() {
    if (playing) {
        playing = false;
        if (AudioOutput* out = GetRuntime().GetAudioOutput()) out->Stop(*this);
    }
}

void ScrollList::OnStart() {
    if (!built) Build();
}

void ScrollList::Build() {
    built = true;
    if (!content || !cellTemplate) return;
    // One row more than fits, since a partial scroll shows parts of two edge rows: 3 columns and 4
    // visible rows need 15 cells, or fewer for a shorter list.
    const int cells = std::min(totalCount, columns * (visibleRows + 1));
    for (int i = 0; i < cells; ++i)
        cellTemplate->Instantiate(GetRuntime(), &content->GetTransform());
    Refresh();
}

float ScrollList::MaxScroll() const {
    // Rounds up to whole rows: 10 items in 3 columns make 4 rows.
    const int rows = (totalCount + columns - 1) / std::max(1, columns);
    return std::max(0.0f, static_cast<float>(rows - visibleRows) * cellHeight);
}

int ScrollList::FirstVisibleIndex() const {
    // The first item of the top row, even if that row is partly scrolled off: scroll 120 with
    // cells 50 high and 3 columns gives 6.
    return static_cast<int>(std::floor(scroll / cellHeight)) * columns;
}

void ScrollList::ScrollBy(float pixels) {
    scroll = std::clamp(scroll + pixels, 0.0f, MaxScroll());
    Refresh();
}

int ScrollList::IndexOf(const SceneObject& cell) const {
    if (!content) return -1;
    const Transform& holder = content->GetTransform();
    for (int i = 0; i < holder.ChildCount(); ++i) {
        if (&holder.GetChild(i)->Object() != &cell) continue;
        // Relies on the children of content being the cells, in order; a cell past the last item
        // gives -1.
        const int index = FirstVisibleIndex() + i;
        return index < totalCount ? index : -1;
    }
    return -1;
}

SceneObject* ScrollList::CellShowing(int index) const {
    if (!content || index < 0 || index >= totalCount) return nullptr;
    const int child = index - FirstVisibleIndex();
    const Transform& holder = content->GetTransform();
    return child >= 0 && child < holder.ChildCount() ? &holder.GetChild(child)->Object() : nullptr;
}

void ScrollList::ShowIndex(int index) {
    if (index < 0 || index >= totalCount) return;
    const int row = index / std::max(1, columns);
    const float top = static_cast<float>(row) * cellHeight;
    const float shown = static_cast<float>(visibleRows) * cellHeight;
    float to = scroll;
    if (top < scroll) to = top;
    // Scrolls just far enough: with 3 visible rows of 50 and scroll 0, row 4 ends at 250, so
    // scroll becomes 100.
    if (top + cellHeight > scroll + shown) to = top + cellHeight - shown;
    if (to == scroll) return;
    scroll = std::clamp(to, 0.0f, MaxScroll());
    Refresh();
}

void ScrollList::Refresh() {
    if (!content) return;
    const int first = FirstVisibleIndex();
    const float offset = std::fmod(scroll, cellHeight);
    const float width = static_cast<float>(columns) * cellWidth;
    Transform& holder = content->GetTransform();
    for (int i = 0; i < holder.ChildCount(); ++i) {
        SceneObject& cell = holder.GetChild(i)->Object();
        const int index = first + i;
        const bool shown = index < totalCount;
        cell.SetActive(shown);
        if (!shown) continue;
        const int row = i / columns;
        const int col = i % columns;
        // Columns are centered on x = 0: three of width 100 sit at -100, 0 and 100. Rows run down
        // from the top edge, shifted up by the part of a row already scrolled.
        cell.GetTransform().SetLocalPosition(
            {-width / 2 + cellWidth * (static_cast<float>(col) + 0.5f),
             size.y / 2 - cellHeight * (static_cast<float>(row) + 0.5f) + offset, 0});
        // Called for each shown cell on every Refresh, even when its index hasn't changed, so the
        // handler must cope with repeats.
        if (onCellShown) onCellShown(cell, index);
    }
}

}  // namespace engine
